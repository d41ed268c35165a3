// A grid's columns as objects: what each column is called, how wide it is,
// how it sorts and collapses, what it suggests, how its cells are drawn and,
// for columns whose values are not plain text, how they are copied, pasted
// and filled. A row stays an array of strings, one per column, in the order of
// the columns array.

import type { ReactNode } from "react";

export interface GridCellArgs {
  /** Data index of the row. */
  row: number;
  col: number;
  /** The stored value of the cell. */
  value: string;
  /** The column's suggestion for the cell (shown greyed in an empty cell). */
  suggestion: string | undefined;
}

export interface GridSuggestArgs {
  /** The row's stored cells. */
  cells: readonly string[];
  /** The cells of the row shown above; null for the first row shown. */
  above: readonly string[] | null;
}

/** The data rows a clipboard action or fill-down covers, in display order. */
export interface GridRowsArgs {
  rows: number[];
}

/** Handlers of a column whose values are not plain text: the text clipboard and fill-down leave it to them. */
export interface GridCustomColumn {
  copy?(args: GridRowsArgs): void;
  paste?(args: GridRowsArgs): void;
  fillDown?(args: { sourceRow: number; targetRows: number[] }): void;
}

export interface GridColumn {
  /** Names the column for the owner (sorting, settings); unique within the grid. */
  key: string;
  header: string;
  /** CSS width: "12rem", "56px" or a bare number of pixels. */
  width?: string;
  /** Never stretched when the grid shares out spare width. */
  fixed?: boolean;
  /** As wide as `width` alone, not widened to fit its header. */
  contentSized?: boolean;
  /** A click on its header asks the owner to sort by it. */
  sortable?: boolean;
  /** Not rendered at all; takes no part in the clipboard. */
  hidden?: boolean;
  /** Drawn as a narrow strip whose cells cannot take the focus. */
  collapsed?: boolean;
  /** The suggested value of an empty cell, or nothing. */
  suggest?(args: GridSuggestArgs): string | undefined;
  /** The cell's editor; without it the default one-line text cell. */
  renderCell?(args: GridCellArgs): ReactNode;
  custom?: GridCustomColumn;
}

export interface GridSort {
  key: string;
  direction: "asc" | "desc";
}

/** Each column's index by its key, for owners that read cells by name. */
export function columnIndexes<K extends string>(columns: readonly { key: K }[]): Record<K, number> {
  return Object.fromEntries(columns.map((column, index) => [column.key, index])) as Record<K, number>;
}
