// A grid's columns as objects: what each column is called, how wide it is,
// how it sorts and collapses, what it suggests, how its cells are drawn and,
// for columns whose values are not plain text, how they are copied, pasted
// and filled. A row stays an array of strings, one per column, in the order of
// the columns array.

import type { ReactNode } from "react";
import type { CellChange } from "./grid-rows";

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
  /** Its editor shows line breaks (a text area); any other text column holds one line. */
  multiline?: boolean;
  custom?: GridCustomColumn;
}

/** A text as a one-line cell shows it: each line break (LF, CRLF or CR) a space. */
export const oneLine = (text: string) => text.replace(/\r\n|\r|\n/g, " ");

/**
 * Changes as their columns can hold them: a one-line column takes a line break
 * as a space, so that what is stored is what its cell shows (an input drops
 * line breaks from what it shows, and would save the text run together once
 * edited). Multi-line columns and columns that are not plain text take values
 * as they come.
 */
export function fitToColumns(changes: readonly CellChange[], columns: readonly GridColumn[]): CellChange[] {
  return changes.map((change) => {
    const column = columns[change.col];
    if (!column || column.multiline || column.custom) return change;
    const value = oneLine(change.value);
    return value === change.value ? change : { ...change, value };
  });
}

export interface GridSort {
  key: string;
  direction: "asc" | "desc";
}

/** Each column's index by its key, for owners that read cells by name. */
export function columnIndexes<K extends string>(columns: readonly { key: K }[]): Record<K, number> {
  return Object.fromEntries(columns.map((column, index) => [column.key, index])) as Record<K, number>;
}
