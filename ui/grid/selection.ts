// The grid's rectangular selection. Rows are display indexes, columns column
// indexes; the start is the anchor and the end the moving corner.

export interface GridSelection {
  startRow: number;
  startCol: number;
  endRow: number;
  endCol: number;
}

/** The selection with start not after end on both axes; what every operation uses. */
export function normalizeSelection(selection: GridSelection): GridSelection {
  return {
    startRow: Math.min(selection.startRow, selection.endRow),
    startCol: Math.min(selection.startCol, selection.endCol),
    endRow: Math.max(selection.startRow, selection.endRow),
    endCol: Math.max(selection.startCol, selection.endCol),
  };
}

export const cellSelection = (row: number, col: number): GridSelection => ({
  startRow: row,
  startCol: col,
  endRow: row,
  endCol: col,
});

/** Moves the corner to the cell, or selects the cell when there is no selection. */
export function extendSelection(selection: GridSelection | null, row: number, col: number): GridSelection {
  return selection ? { ...selection, endRow: row, endCol: col } : cellSelection(row, col);
}

/**
 * Shift+ArrowDown: the moving corner goes one row down, no further than the
 * last display row; without a selection, the cell and the one below it.
 */
export function extendSelectionDown(
  selection: GridSelection | null,
  row: number,
  col: number,
  displayCount: number,
): GridSelection {
  const last = Math.max(0, displayCount - 1);
  if (!selection) return { startRow: row, startCol: col, endRow: Math.min(row + 1, last), endCol: col };
  return { ...selection, endRow: Math.min(selection.endRow + 1, last) };
}

export const isSingleCell = (s: GridSelection) => s.startRow === s.endRow && s.startCol === s.endCol;

/** The columns of a normalised selection that operations may touch, in visible order. */
export const selectedColumns = (s: GridSelection, navigable: readonly number[]) =>
  navigable.filter((col) => col >= s.startCol && col <= s.endCol);

export interface ColumnRange {
  startCol: number;
  endCol: number;
}

/**
 * Hands each row only its part of the selection: the same column range object
 * for every covered row, nothing for the others, so a memoised row re-renders
 * only when the selection starts or stops covering it or its columns change.
 */
export function rowSelectionSlicer(selection: GridSelection | null) {
  if (!selection) return () => null;
  const s = normalizeSelection(selection);
  const range: ColumnRange = { startCol: s.startCol, endCol: s.endCol };
  return (displayIndex: number): ColumnRange | null =>
    displayIndex >= s.startRow && displayIndex <= s.endRow ? range : null;
}
