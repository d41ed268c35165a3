import { createInstance, type i18n, type ThirdPartyModule } from "i18next";
import { de } from "./de";
import { en } from "./en";

export const uiTexts = {
  en: { translation: en },
  de: { translation: de },
} as const;

export type Language = keyof typeof uiTexts;

/**
 * A text library over both tables, ready on return: the tables are built in,
 * so the first render already shows the chosen language.
 */
export function createTexts(language: string, plugins: ThirdPartyModule[] = []): i18n {
  const instance = createInstance();
  for (const plugin of plugins) instance.use(plugin);
  void instance.init({
    lng: language,
    fallbackLng: "en",
    resources: uiTexts,
    // React escapes what it renders; escaping here would show entities.
    interpolation: { escapeValue: false },
    // A placeholder without a value shows as nothing rather than as "{{name}}".
    missingInterpolationHandler: () => "",
    initAsync: false,
  });
  return instance;
}
