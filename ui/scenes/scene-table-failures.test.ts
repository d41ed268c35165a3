import { describe, expect, it } from "vitest";
import { layOverUnsavedRows } from "../grid/unsaved-rows";
import { sceneCol } from "./scene-table-columns";
import { cells, FakeBackend, table } from "./test-scene-table";

describe("a row whose characters could not be stored", () => {
  it("goes to the next table of the list unsaved, with that failure, and its next save stores them", async () => {
    const backend = new FakeBackend([{ id: 1, scene_number: "1" }]);
    const stored = () => ({ textRows: [cells({ num: "1" }), cells({})], charIdRows: [[], []], recordIds: [1, null] });
    const first = table(backend, { rows: stored().textRows, ids: stored().recordIds });
    first.store.setCharIds(0, [10]);
    backend.failNext("assign_character_to_scene", "Database error: locked");
    await first.saver.persistCharIds(0);
    expect(first.errors()).toEqual([[0, "Database error: locked"]]);
    // the table goes (another tab or view)
    await first.saver.flushDirtyRows();

    const laid = layOverUnsavedRows(stored(), first.saver.unsavedRows());
    const next = table(backend, {
      rows: laid.textRows.map((row) => [...row]),
      ids: [...laid.recordIds],
      charIds: laid.charIdRows.map((ids) => [...ids]),
      restoredRows: laid.restored,
    });
    expect(next.errors()).toEqual([[0, "Database error: locked"]]);
    expect(next.store.getCharIdRows()[0]).toEqual([10]);
    expect(next.saver.unsavedRows()).toHaveLength(1);

    await next.saver.saveRow(0);
    expect(backend.characters(1)).toEqual([10]);
    expect(next.errors()).toEqual([]);
    expect(next.saver.unsavedRows()).toEqual([]);
  });
});

describe("clearing the shorthand of a saved scene", () => {
  it.each([
    ["emptied", ""],
    ["left with blanks", "  "],
  ])("%s: the scene has neither an interior/exterior value nor a time of day, and keeps the rest", async (_, text) => {
    const backend = new FakeBackend([{ id: 1, scene_number: "4", int_ext: "EXT", time_of_day: "NIGHT", weather: "RAIN" }]);
    const t = table(backend, { rows: [cells({ num: "4", mood: "EXT/NIGHT" })], ids: [1] });
    t.type(0, sceneCol.shorthand, text);
    await t.saver.saveRow(0);
    expect(t.errors()).toEqual([]);
    expect(backend.scene(1)).toMatchObject({ int_ext: null, time_of_day: null, weather: "RAIN", scene_number: "4" });
  });
});
