// The short label of a scene's interior/exterior value and time of day, in the
// interface language: INT/DAY in English, I/T in German.

import type { IntExt, TimeOfDay } from "../base/api/types";
import type { TextKey } from "../base/i18n/en";

export type Translate = (key: TextKey) => string;

export function shorthandLabel(
  intExt: IntExt | null | undefined,
  timeOfDay: TimeOfDay | null | undefined,
  translate: Translate,
): string {
  const parts: string[] = [];
  if (intExt) parts.push(translate(`shorthand_${intExt}`));
  if (timeOfDay) parts.push(translate(`shorthand_${timeOfDay}`));
  return parts.join("/");
}
