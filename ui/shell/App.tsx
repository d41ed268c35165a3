import { MoonIcon, SunIcon } from "lucide-react";
import { useTranslation } from "react-i18next";
import { errorMessage } from "./api/errors";
import { useAppSettings } from "./api/read-hooks";
import { setLanguage } from "./i18n";
import type { Language } from "./i18n/texts";
import { Badge } from "./kit/badge";
import { Button } from "./kit/button";
import { Separator } from "./kit/separator";
import { useTheme } from "./theme";

// The language names are fixed in both languages.
const LANGUAGES: { code: Language; name: string }[] = [
  { code: "en", name: "English" },
  { code: "de", name: "Deutsch" },
];

/** Interim root until the application phases exist: proves styles, texts and one backend round trip. */
export function App() {
  const { t, i18n } = useTranslation();
  const { theme, setTheme } = useTheme();
  const settings = useAppSettings();
  const isDark =
    theme === "dark" || (theme === "system" && document.documentElement.classList.contains("dark"));
  const current = i18n.resolvedLanguage;

  return (
    <main className="flex min-h-screen flex-col items-center justify-center gap-6 bg-background p-8 text-foreground">
      <h1 className="font-heading text-3xl font-semibold tracking-tight">{t("dashboard_heading")}</h1>
      <p className="text-sm text-muted-foreground">{t("dashboard_subtitle")}</p>

      <div className="flex items-center gap-3">
        <Button variant="outline" size="sm" onClick={() => setTheme(isDark ? "light" : "dark")}>
          {isDark ? <SunIcon /> : <MoonIcon />}
          {t(isDark ? "theme_light" : "theme_dark")}
        </Button>
        <Separator orientation="vertical" className="h-5" />
        {LANGUAGES.map(({ code, name }) => (
          <Button
            key={code}
            variant={current === code ? "secondary" : "ghost"}
            size="sm"
            aria-pressed={current === code}
            onClick={() => void setLanguage(code)}
          >
            {name}
          </Button>
        ))}
      </div>

      <section className="w-full max-w-sm rounded-xl border bg-surface p-4 text-sm" data-testid="backend-status">
        {settings.isPending ? (
          <span className="text-muted-foreground">{t("loading")}</span>
        ) : settings.isError ? (
          <div className="grid gap-1">
            <span className="text-destructive">{t("error_loading_data")}</span>
            <span className="text-xs break-words text-muted-foreground">{errorMessage(settings.error)}</span>
          </div>
        ) : (
          <div className="flex items-center justify-between">
            <span>{t("dashboard_recent")}</span>
            <Badge variant="secondary">{settings.data.recent_projects.length}</Badge>
          </div>
        )}
      </section>
    </main>
  );
}
