import { describe, expect, it } from "vitest";
import { createGridRowStore } from "./grid-rows";

const store = (rows: string[][], ids: (number | null)[] = rows.map(() => null), minRows = 0) =>
  createGridRowStore({ numCols: 3, minRows, initialTextRows: rows, initialRecordIds: ids });

describe("grid row store", () => {
  it("starts with minRows empty rows, so display rows and data rows agree", () => {
    const rows = createGridRowStore({ numCols: 2, minRows: 3 });
    expect(rows.getTextRows()).toEqual([
      ["", ""],
      ["", ""],
      ["", ""],
    ]);
    expect(rows.getRecordIds()).toEqual([null, null, null]);
    expect(rows.getCharIdRows()).toEqual([[], [], []]);
  });

  it("applies a batch: appends rows past the end, copies touched rows once, keeps the arrays aligned", () => {
    const rows = store([["a", "b", "c"]], [7]);
    const before = rows.getTextRows();
    const untouched = before[0];
    rows.applyTextChanges([
      { row: 2, col: 1, value: "x" },
      { row: 2, col: 2, value: "y" },
    ]);
    expect(rows.getTextRows()).toEqual([
      ["a", "b", "c"],
      ["", "", ""],
      ["", "x", "y"],
    ]);
    expect(rows.getTextRows()[0]).toBe(untouched);
    expect(before).toEqual([["a", "b", "c"]]);
    expect(rows.getRecordIds()).toEqual([7, null, null]);
    expect(rows.getCharIdRows()).toHaveLength(3);

    const snapshot = rows.getSnapshot();
    rows.applyTextChanges([]);
    expect(rows.getSnapshot()).toBe(snapshot);
  });

  it("removes a row from every array; dirty rows after it move down by one", () => {
    const rows = store([["a"], ["b"], ["c"], ["d"]], [1, 2, 3, null]);
    rows.markDirty(0);
    rows.markDirty(1);
    rows.markDirty(3);
    rows.removeRow(1);
    expect(rows.getTextRows().map((row) => row[0])).toEqual(["a", "c", "d"]);
    expect(rows.getRecordIds()).toEqual([1, 3, null]);
    expect(rows.getDirtyRows()).toEqual([0, 2]);
    expect(rows.isDirty(1)).toBe(false);
  });

  it("finds a row by its key after rows above it were removed or appended", () => {
    const rows = store([["a"], ["b"], ["c"]]);
    const keyOfC = rows.rowKey(2);
    const keyOfB = rows.rowKey(1);
    rows.removeRow(0);
    rows.addRow();
    expect(rows.rowIndex(keyOfC)).toBe(1);
    rows.removeRow(0);
    expect(rows.rowIndex(keyOfB)).toBe(-1);
    expect(rows.rowIndex(keyOfC)).toBe(0);
    // a waiting save that resolves its row late stores the id on the right row
    rows.setRecordId(rows.rowIndex(keyOfC), 99);
    expect(rows.getRecordIds()).toEqual([99, null]);
  });

  it("updates a row beyond the end as a row of empty strings", () => {
    const rows = store([["a", "b", "c"]]);
    rows.updateRow(2, (cells) => (cells[1] = "z"));
    expect(rows.getTextRows()).toEqual([
      ["a", "b", "c"],
      ["", "", ""],
      ["", "z", ""],
    ]);
    expect(rows.getRecordIds()).toEqual([null, null, null]);
  });

  it("publishes a new snapshot on every change and only then", () => {
    const rows = store([["a"]]);
    let published = 0;
    rows.subscribe(() => published++);
    const first = rows.getSnapshot();
    rows.markDirty(0);
    rows.clearDirty(0);
    expect(published).toBe(0);
    rows.updateRow(0, (cells) => (cells[0] = "b"));
    rows.setRecordId(0, 5);
    rows.setRecordId(0, 5);
    expect(published).toBe(2);
    expect(rows.getSnapshot()).not.toBe(first);
    expect(rows.getSnapshot().recordIds).toEqual([5]);
  });
});
