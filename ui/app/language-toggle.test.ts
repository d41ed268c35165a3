import { describe, expect, it } from "vitest";
import { currentLanguage } from "./language-toggle";

describe("the toggle's current language", () => {
  it.each([
    ["de", "de"],
    // a regional German resolves to the German table
    ["de-AT", "de"],
    ["en", "en"],
    ["en-GB", "en"],
    // a stored code that names neither falls back to English
    ["fr", "en"],
    [undefined, "en"],
  ])("%s shows %s", (language, expected) => {
    expect(currentLanguage(language)).toBe(expected);
  });
});
