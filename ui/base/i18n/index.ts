import { initReactI18next } from "react-i18next";
import { readStored, writeStored } from "../lib/storage";
import { createTexts, type Language } from "./texts";

export const LANGUAGE_STORAGE_KEY = "language";

// Read once at start; a later change of the stored value is not watched.
export const texts = createTexts(readStored(LANGUAGE_STORAGE_KEY) || "en", [initReactI18next]);

export async function setLanguage(language: Language): Promise<void> {
  await texts.changeLanguage(language);
  writeStored(LANGUAGE_STORAGE_KEY, language);
}
