import { useState } from "react";
import { useTranslation } from "react-i18next";
import { errorMessage } from "./errors";

/**
 * One screen's save failure line, with option objects for the write hooks'
 * `mutate` (a failed delete says why in its own dialog: `useConfirmDelete`). A failure whose message is empty leaves an empty line.
 */
export function useSaveError() {
  const { t } = useTranslation();
  const [saveError, setSaveError] = useState<string | null>(null);

  const onError = (error: unknown) => {
    const message = errorMessage(error);
    setSaveError(message === "" ? "" : t("setup_save_failed", { error: message }));
  };

  const saveOpts = (onDone?: () => void) => ({
    onSuccess: () => {
      setSaveError(null);
      onDone?.();
    },
    onError,
  });

  return { saveError, saveOpts };
}
