import { describe, expect, it, vi } from "vitest";
import type { StoryDay } from "../base/api/types";
import {
  analyseRow,
  applyRowEdit,
  dayMapFrom,
  ensureStoryDays,
  type LocationCache,
  parseStoryDayNumber,
  resolveLocation,
} from "./scene-row-save";
import { makeScene } from "./test-scenes";

/** A row of the table from the cells that matter; the rest empty. */
function row(cells: Partial<Record<"ep" | "num" | "title" | "mood" | "loc" | "detail" | "synopsis" | "day", string>>) {
  return [
    cells.ep ?? "",
    cells.num ?? "",
    cells.title ?? "",
    cells.mood ?? "",
    cells.loc ?? "",
    cells.detail ?? "",
    "",
    "",
    cells.synopsis ?? "",
    cells.day ?? "",
  ];
}

describe("parseStoryDayNumber", () => {
  it.each([
    ["", { ok: true, number: null }],
    ["   ", { ok: true, number: null }],
    ["7", { ok: true, number: 7 }],
    [" 12 ", { ok: true, number: 12 }],
    ["100", { ok: true, number: 100 }],
    ["0", { ok: false }],
    ["007", { ok: false }],
    ["01", { ok: false }],
    ["1.5", { ok: false }],
    ["2.5", { ok: false }],
    ["-1", { ok: false }],
    ["+3", { ok: false }],
    ["3a", { ok: false }],
    ["1e3", { ok: false }],
    ["99999999999999999999", { ok: false }],
  ])("%j", (text, expected) => {
    expect(parseStoryDayNumber(text)).toEqual(expected);
  });
});

describe("analyseRow: what a save writes", () => {
  const storedCells = { ep: "101", num: "4", title: "Ferry", mood: "INT", loc: "Harbour", detail: "Pier", synopsis: "Arrives", day: "7" };
  const stored = row(storedCells);

  it("a new row writes every filled cell, parsed", () => {
    expect(analyseRow(row({ ep: " 101 ", num: " 4A ", mood: "a/n", loc: " Studio ", detail: " ", day: "3" }), [], false)).toEqual({
      kind: "edit",
      edit: {
        scene_number: "4A",
        episode: "101",
        shorthand: { int_ext: "EXT", time_of_day: "NIGHT" },
        storyDay: 3,
        location: { name: "Studio", detail: null },
      },
    });
  });

  it("an unchanged stored row writes nothing, even where its shorthand cannot be parsed", () => {
    expect(analyseRow(stored, stored, true)).toEqual({ kind: "edit", edit: {} });
  });

  it.each<[string, Parameters<typeof row>[0], object]>([
    ["the synopsis alone", { synopsis: "Leaves" }, { synopsis: "Leaves" }],
    ["a cleared title", { title: "" }, { title: null }],
    ["the detail alone resolves the location again", { detail: "Deck" }, { location: { name: "Harbour", detail: "Deck" } }],
    ["a cleared location clears both", { loc: "", detail: "" }, { location: null }],
    ["a completed shorthand", { mood: "INT/NIGHT" }, { shorthand: { int_ext: "INT", time_of_day: "NIGHT" } }],
    ["a cleared shorthand", { mood: "" }, { shorthand: { int_ext: null, time_of_day: null } }],
    ["a cleared story day", { day: " " }, { storyDay: null }],
    ["blanks around the same day change nothing", { day: " 7 " }, {}],
  ])("a stored row with %s changed", (_, change, edit) => {
    expect(analyseRow(row({ ...storedCells, ...change }), stored, true)).toEqual({ kind: "edit", edit });
  });

  it.each([
    ["a new row without scene number is not saved", row({ loc: "Studio" }), [], false, { kind: "skip" }],
    ["a saved row whose number was blanked is refused", row({ num: " ", loc: "Harbour" }), stored, true, { kind: "problem", problem: { kind: "blank-number" } }],
    [
      "a changed shorthand that does not parse",
      row({ num: "4", mood: "X/T" }),
      [],
      false,
      { kind: "problem", problem: { kind: "shorthand", error: 'Unknown INT/EXT value: "X" — use I, A, or I+A' } },
    ],
    ["a changed story day that is no positive whole number", row({ num: "4", day: "01" }), [], false, { kind: "problem", problem: { kind: "story-day" } }],
    [
      "the shorthand is reported before the story day",
      row({ num: "4", mood: "Q", day: "0" }),
      [],
      false,
      { kind: "problem", problem: { kind: "shorthand", error: expect.stringContaining("Expected X/Y format") } },
    ],
  ])("%s", (_, cells, baseline, saved, expected) => {
    expect(analyseRow(cells, baseline, saved)).toEqual(expected);
  });
});

describe("applyRowEdit: the stored scene with the row's changes over it", () => {
  const scene = makeScene(5, {
    scene_number: "4",
    int_ext: "INT",
    time_of_day: null,
    weather: "RAIN",
    baseline_condition: "WET",
    page_count: "1 2/8",
    shooting_date: "2026-03-01",
    notes: "keep",
    story_day_id: 71,
    location_id: 3,
    location_detail_id: 9,
    synopsis: "Arrives",
  });

  it("keeps every field the edit does not name", () => {
    expect(applyRowEdit(scene, { synopsis: "Leaves" }, {})).toEqual({
      id: 5,
      scene_number: "4",
      story_day_id: 71,
      title: null,
      synopsis: "Leaves",
      notes: "keep",
      location_id: 3,
      location_detail_id: 9,
      int_ext: "INT",
      time_of_day: null,
      weather: "RAIN",
      baseline_condition: "WET",
      page_count: "1 2/8",
      shooting_date: "2026-03-01",
      episode: null,
    });
  });

  it("takes the resolved story day and location, null included", () => {
    const input = applyRowEdit(
      scene,
      { shorthand: { int_ext: "EXT", time_of_day: "DAY" }, storyDay: null, location: null },
      { storyDayId: null, location: { location_id: null, location_detail_id: null } },
    );
    expect(input).toMatchObject({ int_ext: "EXT", time_of_day: "DAY", story_day_id: null, location_id: null, location_detail_id: null, weather: "RAIN" });
  });
});

describe("story days by number", () => {
  const day = (id: number, day_number: number): StoryDay => ({ id, day_number, title: null, date: null, notes: null });

  function calls(current: StoryDay[]) {
    let nextId = 100;
    return {
      listStoryDays: vi.fn(async () => [...current]),
      upsertStoryDay: vi.fn(async (input: { day_number: number }) => {
        const made = day(nextId++, input.day_number);
        current.push(made);
        return made;
      }),
    };
  }

  it("the first of two days with one number is the one the map gives", () => {
    expect(dayMapFrom([day(1, 7), day(2, 7), day(3, 2)])).toEqual(new Map([[7, 1], [2, 3]]));
  });

  it.each([
    ["a number the map holds calls nothing", [day(1, 3)], [day(1, 3)], [3], { lists: 0, created: [] }],
    ["a number made elsewhere since is found by reading again", [], [day(4, 7)], [7], { lists: 1, created: [] }],
    ["a number nobody made is created once, after reading again", [], [], [3, 3, 5], { lists: 1, created: [3, 5] }],
  ])("%s", async (_, known, current, numbers, expected) => {
    const backend = calls(current);
    const map = dayMapFrom(known);
    const created = await ensureStoryDays(map, numbers, backend);
    expect(backend.listStoryDays).toHaveBeenCalledTimes(expected.lists);
    expect(backend.upsertStoryDay.mock.calls.map(([input]) => input)).toEqual(
      expected.created.map((day_number) => ({ day_number, title: null })),
    );
    expect(created).toBe(expected.created.length);
    for (const number of numbers) expect(map.has(number)).toBe(true);
  });

  it("the same new number in two rows saved one after another makes one day", async () => {
    const backend = calls([]);
    const map = dayMapFrom([]);
    await ensureStoryDays(map, [3], backend);
    await ensureStoryDays(map, [3], backend);
    expect(backend.upsertStoryDay).toHaveBeenCalledTimes(1);
    expect(backend.listStoryDays).toHaveBeenCalledTimes(1);
  });
});

describe("resolving locations through the cache", () => {
  it("Studio/Kitchen in five rows resolves once; Studio without detail is another key", async () => {
    let next = 1;
    const resolve = vi.fn(async () => ({ location_id: 1, location_detail_id: next++ }));
    const cache: LocationCache = new Map();
    const requests = [
      ...Array.from({ length: 5 }, () => ({ name: "Studio", detail: "Kitchen" })),
      { name: "Studio", detail: null },
      { name: "Studio", detail: null },
    ];
    const results = [];
    for (const request of requests) results.push(await resolveLocation(request, cache, resolve));
    expect(resolve.mock.calls).toEqual([
      ["Studio", "Kitchen"],
      ["Studio", null],
    ]);
    expect(results.map((r) => r.location_detail_id)).toEqual([1, 1, 1, 1, 1, 2, 2]);
  });

  it("without a cache every request resolves", async () => {
    const resolve = vi.fn(async () => ({ location_id: 1, location_detail_id: null }));
    await resolveLocation({ name: "Studio", detail: null }, null, resolve);
    await resolveLocation({ name: "Studio", detail: null }, null, resolve);
    expect(resolve).toHaveBeenCalledTimes(2);
  });
});
