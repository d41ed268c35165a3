// The scene shorthand: interior/exterior and time of day typed together as one
// short text, in English words or the one-letter codes of the German breakdown
// convention (I/A for interior/exterior; T, N, M, A for day, night, morning,
// evening). "A" means EXT before the slash and EVENING after it. The parser's
// messages are fixed English sentences in both interface languages.

import type { IntExt, TimeOfDay } from "../base/api/types";
import { shorthandLabel, type Translate } from "../shared/shorthand-label";

export { shorthandLabel, type Translate };

export const INT_EXT_CODES: Readonly<Record<string, IntExt>> = {
  I: "INT",
  A: "EXT",
  "I+A": "INT/EXT",
  INT: "INT",
  EXT: "EXT",
  "INT/EXT": "INT/EXT",
};

export const TIME_OF_DAY_CODES: Readonly<Record<string, TimeOfDay>> = {
  T: "DAY",
  N: "NIGHT",
  M: "MORNING",
  A: "EVENING",
  DÄ: "EVENING",
  DAY: "DAY",
  NIGHT: "NIGHT",
  MORNING: "MORNING",
  EVENING: "EVENING",
};

/** Tried in this order on a run-together code such as "I+AM" or "INTN". */
export const SHORTHAND_PREFIXES = ["I+A", "INT", "EXT", "I", "A"] as const;

export interface ShorthandPair {
  intExt: IntExt;
  timeOfDay: TimeOfDay;
}

export const SHORTHAND_COMBINATIONS: readonly ShorthandPair[] = (["INT", "EXT", "INT/EXT"] as const).flatMap((intExt) =>
  (["DAY", "NIGHT", "MORNING", "EVENING"] as const).map((timeOfDay) => ({ intExt, timeOfDay })),
);

export type ShorthandResult = ShorthandPair | { error: string };

export const EMPTY_INPUT_ERROR = "Empty input";
export const FORMAT_ERROR =
  "Expected X/Y format (e.g. I/T, A/N, I+A/M) or concatenated code (e.g. AT, IT, IN)";

const timeOfDayError = (text: string) => `Unknown time of day: "${text}" — use T, N, M, A, or Dä`;
const intExtError = (text: string) => `Unknown INT/EXT value: "${text}" — use I, A, or I+A`;

// Own-property lookups only: a typed "CONSTRUCTOR" must not find Object's.
const lookup = <V>(table: Readonly<Record<string, V>>, code: string): V | undefined =>
  Object.hasOwn(table, code) ? table[code] : undefined;

export function parseShorthand(text: string): ShorthandResult {
  const upper = text.trim().toUpperCase();
  if (upper === "") return { error: EMPTY_INPUT_ERROR };

  if (upper.includes("/")) {
    // Every slash is tried, so that a label like INT/EXT/NIGHT splits after INT/EXT.
    for (let at = upper.indexOf("/"); at !== -1; at = upper.indexOf("/", at + 1)) {
      const intExt = lookup(INT_EXT_CODES, upper.slice(0, at));
      const timeOfDay = lookup(TIME_OF_DAY_CODES, upper.slice(at + 1));
      if (intExt && timeOfDay) return { intExt, timeOfDay };
    }
    const left = upper.slice(0, upper.indexOf("/"));
    const right = upper.slice(upper.lastIndexOf("/") + 1);
    return lookup(INT_EXT_CODES, left) ? { error: timeOfDayError(right) } : { error: intExtError(left) };
  }

  for (const prefix of SHORTHAND_PREFIXES) {
    if (!upper.startsWith(prefix)) continue;
    const rest = upper.slice(prefix.length);
    const timeOfDay = lookup(TIME_OF_DAY_CODES, rest);
    if (timeOfDay) return { intExt: INT_EXT_CODES[prefix], timeOfDay };
    if (rest !== "") return { error: timeOfDayError(rest) };
  }
  return { error: FORMAT_ERROR };
}

export const isShorthandError = (result: ShorthandResult): result is { error: string } => "error" in result;

/** A text that parses becomes the label of its pair in the current language; anything else stays as typed. */
export function normalizeShorthand(text: string, translate: Translate): string {
  if (text.trim() === "") return text;
  const result = parseShorthand(text);
  return isShorthandError(result) ? text : shorthandLabel(result.intExt, result.timeOfDay, translate);
}
