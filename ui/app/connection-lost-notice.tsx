// Said over every screen while the loopback front does not answer this page:
// what happened and what to do. The page itself stays as it is, with whatever
// it still holds on screen.

import { useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { connection } from "../base/api/connection";

export function ConnectionLostNotice() {
  const { t } = useTranslation();
  const lost = useSyncExternalStore(connection.subscribe, connection.isLost);
  if (!lost) return null;
  return (
    <div
      role="alert"
      data-testid="connection-lost"
      className="fixed inset-x-0 top-3 z-[100] mx-auto w-[min(36rem,calc(100%-1.5rem))] rounded-lg border border-destructive/40 bg-background p-4 text-sm shadow-lg print:hidden"
    >
      <p className="font-semibold text-destructive">{t("connection_lost_title")}</p>
      <p className="mt-1 break-words text-foreground">{t("connection_lost_body")}</p>
    </div>
  );
}
