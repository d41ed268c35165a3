import { describe, expect, it } from "vitest";
import {
  cellSelection,
  extendSelection,
  extendSelectionDown,
  normalizeSelection,
  rowSelectionSlicer,
  selectedColumns,
} from "./selection";

describe("selection", () => {
  it.each([
    ["already in order", { startRow: 1, startCol: 1, endRow: 3, endCol: 2 }, { startRow: 1, startCol: 1, endRow: 3, endCol: 2 }],
    ["dragged up and left", { startRow: 5, startCol: 3, endRow: 2, endCol: 0 }, { startRow: 2, startCol: 0, endRow: 5, endCol: 3 }],
    ["dragged up only", { startRow: 4, startCol: 0, endRow: 1, endCol: 2 }, { startRow: 1, startCol: 0, endRow: 4, endCol: 2 }],
  ])("normalises a selection %s", (_name, selection, expected) => {
    expect(normalizeSelection(selection)).toEqual(expected);
  });

  it("Shift-click two rows down and one column right selects a 3 by 2 block anchored at the first cell", () => {
    const block = normalizeSelection(extendSelection(cellSelection(4, 1), 6, 2));
    expect(block).toEqual({ startRow: 4, startCol: 1, endRow: 6, endCol: 2 });
    expect(extendSelection(null, 6, 2)).toEqual(cellSelection(6, 2));
  });

  it.each([
    ["starts from the cell without a selection", null, 3, { startRow: 3, startCol: 1, endRow: 4, endCol: 1 }],
    ["moves the corner of a selection", { startRow: 3, startCol: 1, endRow: 5, endCol: 2 }, 3, { startRow: 3, startCol: 1, endRow: 6, endCol: 2 }],
    ["stops at the last display row", { startRow: 3, startCol: 1, endRow: 9, endCol: 1 }, 3, { startRow: 3, startCol: 1, endRow: 9, endCol: 1 }],
    ["stays on the last row without a selection", null, 9, { startRow: 9, startCol: 1, endRow: 9, endCol: 1 }],
  ])("Shift+ArrowDown %s", (_name, selection, row, expected) => {
    expect(extendSelectionDown(selection, row, 1, 10)).toEqual(expected);
  });

  it("keeps hidden and collapsed columns out of the selected columns", () => {
    const selection = { startRow: 0, startCol: 1, endRow: 0, endCol: 4 };
    expect(selectedColumns(selection, [0, 1, 3, 4, 5])).toEqual([1, 3, 4]);
  });

  it("hands every covered row the same column range and the others nothing", () => {
    const sliceOf = rowSelectionSlicer({ startRow: 4, startCol: 2, endRow: 2, endCol: 1 });
    expect(sliceOf(1)).toBeNull();
    expect(sliceOf(2)).toEqual({ startCol: 1, endCol: 2 });
    expect(sliceOf(4)).toBe(sliceOf(2));
    expect(sliceOf(5)).toBeNull();
    expect(rowSelectionSlicer(null)(0)).toBeNull();
  });
});
