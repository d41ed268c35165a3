import { describe, expect, it } from "vitest";
import type { StoryDay } from "../base/api/types";
import { formValuesToStoryDayInput, nextStoryDayNumber, sortDaysByNumber, storyDayToFormValues } from "./story-days";

const day = (id: number, day_number: number, fields: Partial<StoryDay> = {}): StoryDay => ({
  id,
  day_number,
  title: null,
  date: null,
  notes: null,
  ...fields,
});

describe("nextStoryDayNumber", () => {
  it.each([
    [[], 1],
    [[1, 2, 5], 6],
    [[3, 3], 4],
  ])("after %j comes %i", (numbers, expected) => {
    expect(nextStoryDayNumber(numbers.map((n, i) => day(i, n)))).toBe(expected);
  });
});

describe("the story-day form", () => {
  const base = storyDayToFormValues(null, 6);

  it("starts a new day at the next number with empty texts", () => {
    expect(base).toEqual({ day_number: "6", title: "", date: "", notes: "" });
  });

  it.each([
    ["a typed number", "3", 3],
    ["a cleared number takes the next one", "", 6],
    ["zero takes the next one", "0", 6],
    ["a negative number takes the next one", "-2", 6],
    ["a fraction keeps its whole part", "4.5", 4],
  ])("%s", (_what, typed, expected) => {
    expect(formValuesToStoryDayInput({ ...base, day_number: typed }, 9, 6).day_number).toBe(expected);
  });

  it("trims the texts, keeps blanks inside, stores blank ones as null, and sends the id only for an existing day", () => {
    const values = { day_number: "2", title: "  ", date: " Mon Jan 5 ", notes: "Heatwave" };
    expect(formValuesToStoryDayInput(values, null, 6)).toEqual({ day_number: 2, title: null, date: "Mon Jan 5", notes: "Heatwave" });
    expect(formValuesToStoryDayInput(values, 4, 6)).toMatchObject({ id: 4 });
  });

  it("an existing day's values come back unchanged", () => {
    const stored = day(4, 3, { title: "Wedding", date: "Sat", notes: "Snow" });
    const { id: _id, ...fields } = stored;
    expect(formValuesToStoryDayInput(storyDayToFormValues(stored, 6), 4, 6)).toEqual({ id: 4, ...fields });
  });
});

describe("sortDaysByNumber", () => {
  it("orders by number and keeps days of equal number in their order", () => {
    const days = [day(1, 5), day(2, 1), day(3, 3), day(4, 1)];
    expect(sortDaysByNumber(days).map((d) => d.id)).toEqual([2, 4, 3, 1]);
  });
});
