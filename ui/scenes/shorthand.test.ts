import { describe, expect, it } from "vitest";
import { createTexts } from "../base/i18n/texts";
import {
  FORMAT_ERROR,
  normalizeShorthand,
  parseShorthand,
  SHORTHAND_COMBINATIONS,
  shorthandLabel,
  type Translate,
} from "./shorthand";

const english: Translate = createTexts("en").t;
const german: Translate = createTexts("de").t;

const timeError = (text: string) => ({ error: `Unknown time of day: "${text}" — use T, N, M, A, or Dä` });
const intExtError = (text: string) => ({ error: `Unknown INT/EXT value: "${text}" — use I, A, or I+A` });

describe("parseShorthand", () => {
  it.each([
    ["i/t", "INT", "DAY"],
    ["I/T", "INT", "DAY"],
    ["INT/DAY", "INT", "DAY"],
    ["IT", "INT", "DAY"],
    ["  it  ", "INT", "DAY"],
    ["AN", "EXT", "NIGHT"],
    ["AA", "EXT", "EVENING"],
    ["I+AM", "INT/EXT", "MORNING"],
    ["ADÄ", "EXT", "EVENING"],
    ["adä", "EXT", "EVENING"],
    ["INTN", "INT", "NIGHT"],
    ["EXTMORNING", "EXT", "MORNING"],
    ["INT/EXT/EVENING", "INT/EXT", "EVENING"],
    ["I+A/A", "INT/EXT", "EVENING"],
    ["a/dä", "EXT", "EVENING"],
  ])("%j gives (%s, %s)", (text, intExt, timeOfDay) => {
    expect(parseShorthand(text)).toEqual({ intExt, timeOfDay });
  });

  it.each([
    ["", { error: "Empty input" }],
    ["   ", { error: "Empty input" }],
    // the prefix INT leaves nothing, so the prefix I is tried and leaves NT
    ["INT", timeError("NT")],
    ["I", { error: FORMAT_ERROR }],
    ["DAY", { error: FORMAT_ERROR }],
    ["INT/EXT", timeError("EXT")],
    ["X/T", intExtError("X")],
    ["ID", timeError("D")],
    // blanks inside are kept, so "I " is not a code
    ["I / T", intExtError("I ")],
    // the offending time of day is the text after the last slash
    ["I/X/Y", timeError("Y")],
    ["/T", intExtError("")],
    ["I/", timeError("")],
    // names of Object's own members are not codes
    ["CONSTRUCTOR/T", intExtError("CONSTRUCTOR")],
    ["ITOSTRING", timeError("TOSTRING")],
  ])("%j fails", (text, expected) => {
    expect(parseShorthand(text)).toEqual(expected);
  });
});

describe("shorthandLabel", () => {
  it.each([
    ["INT", "DAY", "INT/DAY", "I/T"],
    ["EXT", "EVENING", "EXT/EVENING", "A/A"],
    ["INT/EXT", "MORNING", "INT/EXT/MORNING", "I+A/M"],
    ["EXT", null, "EXT", "A"],
    [null, "NIGHT", "NIGHT", "N"],
    [null, null, "", ""],
  ] as const)("(%s, %s) reads %j in English and %j in German", (intExt, timeOfDay, en, de) => {
    expect(shorthandLabel(intExt, timeOfDay, english)).toBe(en);
    expect(shorthandLabel(intExt, timeOfDay, german)).toBe(de);
  });

  it("every label of the picker parses back to its own pair in either language", () => {
    expect(SHORTHAND_COMBINATIONS).toHaveLength(12);
    for (const pair of SHORTHAND_COMBINATIONS) {
      for (const translate of [english, german]) {
        expect(parseShorthand(shorthandLabel(pair.intExt, pair.timeOfDay, translate))).toEqual(pair);
      }
    }
  });

  it("a label of one value alone does not parse", () => {
    expect(parseShorthand(shorthandLabel("INT", null, english))).toEqual(timeError("NT"));
  });
});

describe("normalizeShorthand", () => {
  it.each([
    ["IT", english, "INT/DAY"],
    ["IT", german, "I/T"],
    ["INT/EXT/EVENING", german, "I+A/A"],
    ["i+a/a", english, "INT/EXT/EVENING"],
    ["  ", english, "  "],
    ["xyz", german, "xyz"],
  ] as const)("%j becomes %j", (text, translate, expected) => {
    expect(normalizeShorthand(text, translate)).toBe(expected);
  });
});
