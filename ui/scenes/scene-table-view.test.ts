import { describe, expect, it } from "vitest";
import { compareEpisodeAndNumber } from "../base/api/sort";
import { naturalCompare } from "../base/lib/natural-compare";
import { sceneCol } from "./scene-table-columns";
import { compareSceneRows, nextSort, sceneRowOrder, type SceneSort, tableEpisodes } from "./scene-table-view";
import { cells as row } from "./test-scene-table";

const NO_FILTERS = { episodes: new Set<string>(), characters: new Set<number>() };

describe("header clicks", () => {
  it.each<[string, SceneSort | null, number, SceneSort | null]>([
    ["scene number from nothing", null, sceneCol.sceneNum, { column: sceneCol.sceneNum, direction: "asc" }],
    ["scene number again stays ascending", { column: sceneCol.sceneNum, direction: "asc" }, sceneCol.sceneNum, { column: sceneCol.sceneNum, direction: "asc" }],
    ["another column starts ascending", { column: sceneCol.sceneNum, direction: "asc" }, sceneCol.location, { column: sceneCol.location, direction: "asc" }],
    ["then descending", { column: sceneCol.location, direction: "asc" }, sceneCol.location, { column: sceneCol.location, direction: "desc" }],
    ["then not sorted", { column: sceneCol.location, direction: "desc" }, sceneCol.location, null],
  ])("%s", (_, current, column, expected) => {
    expect(nextSort(current, column)).toEqual(expected);
  });
});

describe("sorting", () => {
  const order = (rows: string[][], sort: SceneSort) =>
    sceneRowOrder(rows, [], sort, NO_FILTERS)!.map((i) => rows[i][sceneCol.sceneNum] || `(${i})`);

  it("story days: 2 before 10, blank days after numbers, rows without scene number last; descending flips all but the last", () => {
    const rows = [row({ num: "a", day: "10" }), row({ day: "1" }), row({ num: "b" }), row({ num: "c", day: "2" }), row({})];
    expect(order(rows, { column: sceneCol.storyDay, direction: "asc" })).toEqual(["c", "a", "b", "(1)", "(4)"]);
    expect(order(rows, { column: sceneCol.storyDay, direction: "desc" })).toEqual(["b", "a", "c", "(1)", "(4)"]);
  });

  it.each([
    ["episode: natural order, blank last", sceneCol.episode, [row({ num: "1", ep: "10" }), row({ num: "2" }), row({ num: "3", ep: "9" })], ["3", "1", "2"]],
    [
      "scene number: by episode first (none last), then natural",
      sceneCol.sceneNum,
      [row({ num: "10", ep: "101" }), row({ num: "5" }), row({ num: "1A", ep: "101" }), row({ num: "2", ep: "101" })],
      ["1A", "2", "10", "5"],
    ],
    [
      "location without case, then detail; blank location first",
      sceneCol.location,
      [row({ num: "1", loc: "studio", detail: "Kitchen" }), row({ num: "2", loc: "Harbour" }), row({ num: "3", loc: "Studio", detail: "hall" }), row({ num: "4" })],
      ["4", "2", "3", "1"],
    ],
    ["descriptor: blank last", sceneCol.title, [row({ num: "1" }), row({ num: "2", title: "b" }), row({ num: "3", title: "A" })], ["3", "2", "1"]],
  ])("%s", (_, column, rows, expected) => {
    expect(order(rows, { column, direction: "asc" })).toEqual(expected);
  });

  it("equal rows keep their order", () => {
    const rows = [row({ num: "x", loc: "A" }), row({ num: "y", loc: "a" }), row({ num: "z", loc: " A " })];
    expect(order(rows, { column: sceneCol.location, direction: "asc" })).toEqual(["x", "y", "z"]);
    expect(order(rows, { column: sceneCol.location, direction: "desc" })).toEqual(["x", "y", "z"]);
  });

  it("the scene-number order agrees with the interface's natural order of episode and number", () => {
    const samples = ["1", "01", "1A", "1a", "2", "10", "10A", "A1", "A01", "B", "", " 3", "Ä2", "12B7"];
    const episodes = ["", "1", "01", "2", "10", "Pilot"];
    for (const a of samples)
      for (const b of samples)
        for (const ea of episodes)
          for (const eb of episodes) {
            const expected = Math.sign(compareEpisodeAndNumber(ea, a, eb, b));
            expect(Math.sign(compareSceneRows(sceneCol.sceneNum, row({ num: a, ep: ea }), row({ num: b, ep: eb })))).toBe(expected);
          }
    for (const a of episodes.slice(1)) for (const b of episodes.slice(1)) {
      expect(Math.sign(compareSceneRows(sceneCol.episode, row({ ep: a }), row({ ep: b })))).toBe(Math.sign(naturalCompare(a, b)));
    }
  });
});

describe("filters", () => {
  const rows = [row({ num: "1", ep: "101" }), row({ num: "2", ep: "102" }), row({ num: "3" }), row({})];
  const chars = [[1], [2], [], []];

  it.each([
    ["nothing in force: the data order", NO_FILTERS, undefined],
    ["episode 101 keeps it and the rows without an episode", { episodes: new Set(["101"]), characters: new Set<number>() }, [0, 2, 3]],
    ["a character keeps only rows that have one of the characters", { episodes: new Set<string>(), characters: new Set([2, 9]) }, [1]],
  ])("%s", (_, filters, expected) => {
    expect(sceneRowOrder(rows, chars, null, filters)).toEqual(expected);
  });

  it("the table's own episodes are its distinct trimmed episodes in natural order", () => {
    expect(tableEpisodes([row({ ep: " 10 " }), row({ ep: "9" }), row({ ep: "10" }), row({})])).toEqual(["9", "10"]);
  });
});
