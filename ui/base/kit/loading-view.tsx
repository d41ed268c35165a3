import { useTranslation } from "react-i18next";

export function LoadingView() {
  const { t } = useTranslation();
  return <div className="flex items-center justify-center p-8 text-sm text-muted-foreground">{t("loading")}</div>;
}
