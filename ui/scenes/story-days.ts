// Story-day numbers and the story-day form's values.

import type { StoryDay, StoryDayInput } from "../base/api/types";

/** The highest day number plus 1, or 1 for the first day. */
export function nextStoryDayNumber(days: readonly Pick<StoryDay, "day_number">[]): number {
  return days.reduce((highest, day) => Math.max(highest, day.day_number), 0) + 1;
}

export interface StoryDayFormValues {
  day_number: string;
  title: string;
  date: string;
  notes: string;
}

export function storyDayToFormValues(day: StoryDay | null, nextDayNumber: number): StoryDayFormValues {
  return {
    day_number: String(day?.day_number ?? nextDayNumber),
    title: day?.title ?? "",
    date: day?.date ?? "",
    notes: day?.notes ?? "",
  };
}

/**
 * The input to save. A number field that gives no whole number of at least 1
 * takes the next free number instead, also for an existing day.
 */
export function formValuesToStoryDayInput(
  values: StoryDayFormValues,
  id: number | null,
  nextDayNumber: number,
): StoryDayInput {
  const typed = parseInt(values.day_number, 10);
  const text = (value: string) => value.trim() || null;
  return {
    ...(id === null ? {} : { id }),
    day_number: Number.isNaN(typed) || typed < 1 ? nextDayNumber : typed,
    title: text(values.title),
    date: text(values.date),
    notes: text(values.notes),
  };
}

export function sortDaysByNumber<D extends Pick<StoryDay, "day_number">>(days: readonly D[]): D[] {
  return [...days].sort((a, b) => a.day_number - b.day_number);
}
