import { describe, expect, it } from "vitest";
import { layOverUnsavedRows, type TableRows, type UnsavedRow, unsavedRowOf } from "./unsaved-rows";

const row = (
  recordId: number | null,
  cells: [number, string][],
  afterRecordId: number | null = null,
  charIds: number[] | null = null,
): UnsavedRow => ({ recordId, cells: new Map(cells), charIds, afterRecordId });

/** Stored records 1..n as rows "s<id>" in column 0, then two empty rows. */
function base(...ids: number[]): TableRows {
  return {
    textRows: [...ids.map((id) => [`s${id}`, "stored"]), [], []],
    charIdRows: [...ids.map((id) => [id * 10]), [], []],
    recordIds: [...ids, null, null],
  };
}

const firstCells = (rows: TableRows) => rows.textRows.map((cells) => cells[0] ?? "");

describe("what of a row is unsaved", () => {
  it.each([
    ["a stored row as saved", 4, ["4", "Ferry"], ["4", "Ferry"], [1], [1], null],
    ["a new row only visited", null, ["", ""], [], [], null, null],
    ["a stored row with a changed cell", 4, ["4", "Ferry", "en"], ["4", "Ferry", "I/T"], [1], [1], { cells: [[2, "en"]], charIds: null }],
    ["a stored row whose characters were not stored", 4, ["4"], ["4"], [1, 2], [1], { cells: [], charIds: [1, 2] }],
    ["a new row with only characters", null, [], [], [3], null, { cells: [], charIds: [3] }],
    ["a new row with a title and no number", null, ["", "Ferry"], [], [], null, { cells: [[1, "Ferry"]], charIds: null }],
  ] as const)("%s", (_, recordId, cells, baseline, charIds, storedCharIds, expected) => {
    const unsaved = unsavedRowOf({ recordId, cells, baseline, charIds, storedCharIds, afterRecordId: 7 });
    if (expected === null) expect(unsaved).toBeNull();
    else expect(unsaved).toEqual({ recordId, cells: new Map(expected.cells), charIds: expected.charIds, afterRecordId: 7 });
  });
});

describe("laying unsaved rows over a table built afresh", () => {
  it("a stored record's row takes only its changed cells, over what is stored now, and keeps its failure", () => {
    const fresh = base(1, 2);
    const unsaved = { ...row(2, [[0, "2A"], [3, "en"]], null, [5]), failure: "Failed to fetch" };
    const laid = layOverUnsavedRows({ ...fresh, textRows: fresh.textRows.with(1, ["s2", "written meanwhile"]) }, [unsaved]);
    expect(laid.textRows[1]).toEqual(["2A", "written meanwhile", "", "en"]);
    expect(laid.charIdRows[1]).toEqual([5]);
    expect(laid.restored).toEqual([{ row: 1, storedText: ["s2", "written meanwhile"], failure: "Failed to fetch" }]);
    expect(laid.charIdRows[0]).toEqual([10]);
  });

  it("a record deleted meanwhile takes nothing", () => {
    const laid = layOverUnsavedRows(base(1), [row(9, [[0, "x"]])]);
    expect(firstCells(laid)).toEqual(["s1", "", ""]);
    expect(laid.restored).toEqual([]);
  });

  it.each([
    ["below the record it stood under, in the order they came", [row(null, [[0, "a"]], 1), row(null, [[0, "b"]], 1)], ["s1", "a", "b", "s2", "", ""], [1, 2]],
    ["at the top when no record was above it", [row(null, [[0, "a"]], null)], ["a", "s1", "s2", "", ""], [0]],
    ["below the last record when its record is gone", [row(null, [[0, "a"]], 9)], ["s1", "s2", "a", "", ""], [2]],
    ["beside a stored row laid over", [row(1, [[1, "changed"]]), row(null, [[0, "a"]], 2)], ["s1", "s2", "a", "", ""], [0, 2]],
  ])("a new row goes %s", (_, unsaved, expected, restoredRows) => {
    const laid = layOverUnsavedRows(base(1, 2), unsaved);
    expect(firstCells(laid)).toEqual(expected);
    expect(laid.recordIds.length).toBe(expected.length);
    expect(laid.restored.map((r) => r.row)).toEqual(restoredRows);
    for (const { row: at } of laid.restored.filter((r) => r.storedText === null)) expect(laid.recordIds[at]).toBeNull();
  });

  it("into a table with no records, new rows go above the empty rows", () => {
    const laid = layOverUnsavedRows(base(), [row(null, [[0, "a"]], 4, [3])]);
    expect(firstCells(laid)).toEqual(["a", "", ""]);
    expect(laid.charIdRows[0]).toEqual([3]);
  });
});
