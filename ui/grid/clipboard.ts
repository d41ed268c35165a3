// Text clipboard of the grid: a selection as tab-separated lines, a pasted
// block spread over the rows and columns below the focused cell, a single
// value filled into a selection, and fill-down. Hidden and collapsed columns
// take no part: copied, pasted and filled values follow the visible columns.

import type { CellChange } from "./grid-rows";
import { type GridSelection, selectedColumns } from "./selection";

export interface GridFrame {
  /** Stored rows by data index; a missing row or cell reads as empty. */
  rows: readonly (readonly string[])[];
  /** Data index of a display row. */
  dataRowAt(displayIndex: number): number;
  displayCount: number;
  /** Visible, not collapsed columns in their order. */
  navigable: readonly number[];
  custom: ReadonlySet<number>;
}

const cellOf = (rows: GridFrame["rows"], row: number, col: number) => rows[row]?.[col] ?? "";

/** One line per selected display row, a tab between cells; custom columns give empty fields. */
export function selectionText(frame: GridFrame, selection: GridSelection): string {
  const columns = selectedColumns(selection, frame.navigable);
  const lines: string[] = [];
  for (let display = selection.startRow; display <= selection.endRow; display++) {
    const row = frame.dataRowAt(display);
    lines.push(columns.map((col) => (frame.custom.has(col) ? "" : cellOf(frame.rows, row, col))).join("\t"));
  }
  return lines.join("\n");
}

/**
 * Splits pasted text into a block of lines of values, or null when it is one
 * value (neither a line feed nor a tab). Cells are read the way spreadsheets
 * write them: a field that starts with a double quote and whose closing quote
 * ends the field runs to that quote, "" inside it is one quote, and tabs and
 * line breaks inside it stay in the cell; any other field is split at tabs and
 * line feeds as it stands. Empty lines inside the block stay as empty rows, as
 * wide as the block, so a pasted column with blank cells lands row for row;
 * only empty lines at the end go.
 */
export function parseClipboardBlock(text: string): string[][] | null {
  const normalised = text.replace(/\r\n?/g, "\n");
  if (!normalised.includes("\n") && !normalised.includes("\t")) return null;
  const lines = splitSpreadsheetText(normalised);
  const isEmpty = (line: readonly string[]) => line.length === 1 && line[0] === "";
  while (lines.length > 0 && isEmpty(lines[lines.length - 1])) lines.pop();
  const width = Math.max(1, ...lines.map((values) => values.length));
  return lines.map((values) => (isEmpty(values) ? Array<string>(width).fill("") : values.map((value) => value.trim())));
}

/** Why a paste brought nothing: the clipboard holds no text, or the page may not read it. */
export type PasteProblem = "empty" | "unreadable";

/**
 * The plain text a paste event carries, or why there is none. A clipboard
 * that holds nothing, or only what is not text (an image, files), is empty;
 * one the page is not given (no data, or a read that is refused) is unreadable.
 */
export function pastedText(data: Pick<DataTransfer, "getData"> | null | undefined): string | { problem: PasteProblem } {
  if (!data) return { problem: "unreadable" };
  let text: string;
  try {
    text = data.getData("text/plain");
  } catch {
    return { problem: "unreadable" };
  }
  return text === "" ? { problem: "empty" } : text;
}

/** Whether copied HTML holds a table: what spreadsheets put beside their text. */
export const hasSpreadsheetTable = (html: string) => /<table[\s>]/i.test(html);

/** Lines of fields, quoted fields read as one; a quote that does not close its field is plain text. */
function splitSpreadsheetText(text: string): string[][] {
  const lines: string[][] = [];
  let line: string[] = [];
  let at = 0;
  for (;;) {
    const quoted = text[at] === '"' ? readQuotedField(text, at) : null;
    let end: number;
    if (quoted) {
      line.push(quoted.value);
      end = quoted.end;
    } else {
      end = at;
      while (end < text.length && text[end] !== "\t" && text[end] !== "\n") end++;
      line.push(text.slice(at, end));
    }
    if (end >= text.length) break;
    if (text[end] === "\n") {
      lines.push(line);
      line = [];
    }
    at = end + 1;
  }
  lines.push(line);
  return lines;
}

/** The quoted field at `start`, when its closing quote is followed by a tab, a line feed or the end. */
function readQuotedField(text: string, start: number): { value: string; end: number } | null {
  let value = "";
  let at = start + 1;
  while (at < text.length) {
    if (text[at] !== '"') {
      value += text[at++];
      continue;
    }
    if (text[at + 1] === '"') {
      value += '"';
      at += 2;
      continue;
    }
    const after = text[at + 1];
    return after === undefined || after === "\t" || after === "\n" ? { value, end: at + 1 } : null;
  }
  return null;
}

export interface BlockPaste {
  changes: CellChange[];
  /** How many rows the owner must append for the highest target row to exist. */
  rowsToAdd: number;
}

/**
 * Where a block lands: line i on the i-th display row below the focused cell,
 * continuing past the display order on new data rows; value j on the j-th
 * visible column from the focused one, values beyond the last dropped.
 */
export function blockPaste(
  frame: GridFrame,
  block: readonly (readonly string[])[],
  focus: { displayRow: number; col: number },
): BlockPaste {
  const startAt = frame.navigable.findIndex((col) => col >= focus.col);
  if (startAt < 0) return { changes: [], rowsToAdd: 0 };
  const firstNewRow = Math.max(frame.rows.length, frame.displayCount);
  const changes: CellChange[] = [];
  let highest = -1;
  block.forEach((values, i) => {
    const display = focus.displayRow + i;
    const row =
      display < frame.displayCount ? frame.dataRowAt(display) : firstNewRow + (display - frame.displayCount);
    highest = Math.max(highest, row);
    values.forEach((value, j) => {
      const col = frame.navigable[startAt + j];
      if (col !== undefined) changes.push({ row, col, value });
    });
  });
  return { changes, rowsToAdd: Math.max(0, highest + 1 - frame.rows.length) };
}

/** One pasted value into every selected cell that is not a custom column. */
export function fillValue(frame: GridFrame, selection: GridSelection, value: string): CellChange[] {
  const columns = selectedColumns(selection, frame.navigable).filter((col) => !frame.custom.has(col));
  const changes: CellChange[] = [];
  for (let display = selection.startRow; display <= selection.endRow; display++) {
    const row = frame.dataRowAt(display);
    for (const col of columns) changes.push({ row, col, value: value.trim() });
  }
  return changes;
}

export interface FillDown {
  changes: CellChange[];
  /** Custom columns, left to the owner with the source and target data rows. */
  custom: { col: number; sourceRow: number; targetRows: number[] }[];
}

/** Mod+D: the first selected row's values into the other selected rows; nothing for one row. */
export function fillDown(frame: GridFrame, selection: GridSelection): FillDown {
  if (selection.endRow <= selection.startRow) return { changes: [], custom: [] };
  const sourceRow = frame.dataRowAt(selection.startRow);
  const targetRows: number[] = [];
  for (let display = selection.startRow + 1; display <= selection.endRow; display++) {
    targetRows.push(frame.dataRowAt(display));
  }
  const result: FillDown = { changes: [], custom: [] };
  for (const col of selectedColumns(selection, frame.navigable)) {
    if (frame.custom.has(col)) {
      result.custom.push({ col, sourceRow, targetRows });
      continue;
    }
    const value = cellOf(frame.rows, sourceRow, col);
    for (const row of targetRows) result.changes.push({ row, col, value });
  }
  return result;
}
