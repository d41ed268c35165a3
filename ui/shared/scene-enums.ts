// The scene enumerations in the order selects offer them; each value's label
// is the text key "enum_" followed by the value.

import type { BaselineCondition, IntExt, TimeOfDay, Weather } from "../base/api/types";
import type { TextKey } from "../base/i18n/en";

export const INT_EXT_VALUES: readonly IntExt[] = ["INT", "EXT", "INT/EXT"];
export const TIME_OF_DAY_VALUES: readonly TimeOfDay[] = ["DAY", "NIGHT", "MORNING", "EVENING"];
export const WEATHER_VALUES: readonly Weather[] = ["CLEAR", "RAIN", "SNOW", "WIND"];
export const BASELINE_CONDITION_VALUES: readonly BaselineCondition[] = ["CLEAN", "DIRTY", "WET", "BLOODY", "DAMAGED"];

/** The select value that stands for "no value". */
export const NONE_SELECT_VALUE = "__none__";

export type SceneEnumValue = IntExt | TimeOfDay | Weather | BaselineCondition;

export function enumLabelKey(value: SceneEnumValue): TextKey {
  return `enum_${value}`;
}
