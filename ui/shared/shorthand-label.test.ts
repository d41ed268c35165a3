import { describe, expect, it } from "vitest";
import { createTexts } from "../base/i18n/texts";
import { shorthandLabel } from "./shorthand-label";

describe("shorthandLabel", () => {
  const en = createTexts("en").t;
  const de = createTexts("de").t;
  it.each([
    ["INT", "DAY", "INT/DAY", "I/T"],
    ["INT/EXT", "EVENING", "INT/EXT/EVENING", "I+A/A"],
    ["EXT", null, "EXT", "A"],
    [null, "NIGHT", "NIGHT", "N"],
    [null, null, "", ""],
  ] as const)("%s + %s", (intExt, timeOfDay, english, german) => {
    expect(shorthandLabel(intExt, timeOfDay, en)).toBe(english);
    expect(shorthandLabel(intExt, timeOfDay, de)).toBe(german);
  });
});
