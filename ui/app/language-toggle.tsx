import { useTranslation } from "react-i18next";
import { setLanguage } from "../base/i18n";
import type { Language } from "../base/i18n/texts";
import { cn } from "../base/lib/cn";

// The names are fixed in both languages: a user who cannot read the current
// language still finds their own.
export const LANGUAGE_OPTIONS: { code: Language; label: string; name: string }[] = [
  { code: "en", label: "EN", name: "English" },
  { code: "de", label: "DE", name: "Deutsch" },
];

export function currentLanguage(language: string | undefined): Language {
  return language?.startsWith("de") ? "de" : "en";
}

/** The small EN/DE switch of the start screen's top bar. */
export function LanguageToggle() {
  const { t, i18n } = useTranslation();
  const current = currentLanguage(i18n.language);
  const index = LANGUAGE_OPTIONS.findIndex((option) => option.code === current);

  return (
    <div
      role="radiogroup"
      aria-label={t("settings_language")}
      className="relative inline-grid grid-cols-2 rounded-full border bg-surface p-0.5 text-xs font-medium"
    >
      <span
        aria-hidden
        className="absolute inset-y-0.5 left-0.5 w-[calc(50%-2px)] rounded-full bg-background shadow-sm ring-1 ring-foreground/10 transition-transform duration-200 ease-out dark:bg-input/60"
        style={{ transform: `translateX(${index * 100}%)` }}
      />
      {LANGUAGE_OPTIONS.map((option) => (
        <button
          key={option.code}
          type="button"
          role="radio"
          aria-checked={option.code === current}
          aria-label={option.name}
          title={option.name}
          onClick={() => {
            if (option.code !== current) void setLanguage(option.code);
          }}
          className={cn(
            "relative z-10 h-6 min-w-9 rounded-full px-2.5 outline-none transition-colors focus-visible:ring-3 focus-visible:ring-ring/50",
            option.code === current ? "text-foreground" : "text-muted-foreground hover:text-foreground",
          )}
        >
          {option.label}
        </button>
      ))}
    </div>
  );
}
