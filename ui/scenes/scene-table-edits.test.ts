import { describe, expect, it } from "vitest";
import type { CharacterType } from "../base/api/types";
import { sceneCol } from "./scene-table-columns";
import { detailOptionsByLocation, mergeCharacterIds, sceneBatch, sceneSuggestion } from "./scene-table-edits";
import { cells as row } from "./test-scene-table";

describe("suggestions from the row above", () => {
  const above = row({ num: "12", mood: " EXT/NIGHT ", loc: "Studio ", detail: "Kitchen", day: "3" });

  it.each([
    ["the next scene number", row({}), sceneCol.sceneNum, "13"],
    ["the shorthand, trimmed", row({}), sceneCol.shorthand, "EXT/NIGHT"],
    ["the location", row({}), sceneCol.location, "Studio"],
    ["the story day", row({}), sceneCol.storyDay, "3"],
    ["the detail where the locations are the same", row({ loc: " Studio" }), sceneCol.locDetail, "Kitchen"],
    ["no detail under another location", row({ loc: "Harbour" }), sceneCol.locDetail, undefined],
    ["no detail without a location", row({}), sceneCol.locDetail, undefined],
    ["nothing for the synopsis", row({}), sceneCol.synopsis, undefined],
  ])("%s", (_, current, col, expected) => {
    expect(sceneSuggestion(current, above, col)).toBe(expected);
  });

  it.each([
    ["the first row shown has none", undefined, sceneCol.location],
    ["a scene number without trailing digits gives none", row({ num: "1A" }), sceneCol.sceneNum],
    ["a blank cell above gives none", row({ loc: "  " }), sceneCol.location],
  ])("%s", (_, rowAbove, col) => {
    expect(sceneSuggestion(row({}), rowAbove, col)).toBeUndefined();
  });
});

describe("taking in a pasted or filled batch", () => {
  const rows = [row({ loc: "Studio", detail: "Kitchen" }), row({ loc: "Studio", detail: "Kitchen" }), row({ loc: "Harbour" })];

  it("a location moved elsewhere without a detail in the batch loses its detail; the same place in other case keeps it", () => {
    const batch = [
      { row: 0, col: sceneCol.location, value: "Harbour" },
      { row: 1, col: sceneCol.location, value: "STUDIO " },
      { row: 2, col: sceneCol.location, value: "Studio" },
    ];
    expect(sceneBatch(batch, rows)).toEqual([...batch, { row: 0, col: sceneCol.locDetail, value: "" }]);
  });

  it("a batch that sets the detail too keeps its detail; character columns are dropped", () => {
    const batch = [
      { row: 0, col: sceneCol.location, value: "Harbour" },
      { row: 0, col: sceneCol.locDetail, value: "Pier" },
      { row: 0, col: sceneCol.chars, value: "Anna" },
      { row: 0, col: sceneCol.extras, value: "Crowd" },
    ];
    expect(sceneBatch(batch, rows)).toEqual(batch.slice(0, 2));
  });
});

describe("details by location", () => {
  it("keys by the trimmed lower-case location name, each name once, details of unknown locations left out", () => {
    const locations = [
      { id: 1, name: " Studio ", sort_position: 10, notes: null },
      { id: 2, name: "Harbour", sort_position: 20, notes: null },
    ];
    const details = [
      { id: 10, location_id: 1, name: "Kitchen", sort_position: 10 },
      { id: 11, location_id: 9, name: "Lost", sort_position: 10 },
      { id: 12, location_id: 1, name: "Hall", sort_position: 20 },
      { id: 13, location_id: 2, name: "Pier", sort_position: 10 },
    ];
    expect(detailOptionsByLocation(locations, details)).toEqual(
      new Map([
        ["studio", ["Kitchen", "Hall"]],
        ["harbour", ["Pier"]],
      ]),
    );
  });
});

describe("copied characters into a row", () => {
  const types: Record<number, CharacterType> = { 1: "principal", 2: "principal", 10: "extra", 11: "stunt", 12: "double" };
  const typeOf = (id: number) => types[id];

  it.each([
    ["extras column: the row's extras are replaced, its principals stay", [1, 10], [11, 12, 2], ["extra", "stunt", "double", "stuntdouble"], [1, 11, 12]],
    ["principals column: the row's extras stay", [1, 10], [2, 11], ["principal"], [10, 2]],
    ["unknown characters count as the other column's", [99, 10], [], ["extra", "stunt", "double", "stuntdouble"], [99]],
    ["not split: the copy as it is", [1, 10], [2], null, [2]],
  ])("%s", (_, rowIds, copied, columnTypes, expected) => {
    expect(mergeCharacterIds(rowIds, copied, columnTypes as CharacterType[] | null, typeOf)).toEqual(expected);
  });
});
