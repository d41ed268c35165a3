// Rows a table could not save before it went (a row it refused, a new row not
// complete yet, a write that failed) outlive the table: the next table of the
// list lays them over the rows it builds from fresh reads, still unsaved and
// with their failures. A stored record's row keeps only the cells the user
// changed, so whatever was written elsewhere in the meantime stays.

export interface UnsavedRow {
  /** The stored record, or null for a row never saved. */
  recordId: number | null;
  /** The changed cells by column: those differing from the last saved text (every filled cell of a new row). */
  cells: ReadonlyMap<number, string>;
  /** Characters not yet stored; null when the stored ones stand. */
  charIds: readonly number[] | null;
  /** A new row's place: the saved record above it, null at the top. */
  afterRecordId: number | null;
  /** Why its last write failed, when it did. */
  failure?: unknown;
}

export interface TableRows {
  textRows: readonly (readonly string[])[];
  charIdRows: readonly (readonly number[])[];
  recordIds: readonly (number | null)[];
}

export interface RestoredRow {
  row: number;
  /** A stored record's text as read (what counts as saved); null for a new row. */
  storedText: readonly string[] | null;
  failure?: unknown;
}

/** Same ids in the same order. */
export function sameIds(a: readonly number[], b: readonly number[]): boolean {
  return a.length === b.length && a.every((id, i) => id === b[i]);
}

/**
 * What of a row is unsaved, given its text as last saved (empty for a row
 * never saved) and its characters as stored (null for a row never saved);
 * null when nothing is.
 */
export function unsavedRowOf(row: {
  recordId: number | null;
  cells: readonly string[];
  baseline: readonly string[];
  charIds: readonly number[];
  storedCharIds: readonly number[] | null;
  afterRecordId: number | null;
}): UnsavedRow | null {
  // Made only for a changed row: a table going hands over every one of its rows.
  let changed: Map<number, string> | null = null;
  row.cells.forEach((value, col) => {
    if (value !== (row.baseline[col] ?? "")) (changed ??= new Map()).set(col, value);
  });
  const charsUnsaved =
    row.storedCharIds === null ? row.charIds.length > 0 : !sameIds(row.charIds, row.storedCharIds);
  if (changed === null && !charsUnsaved) return null;
  return {
    recordId: row.recordId,
    cells: changed ?? new Map(),
    charIds: charsUnsaved ? [...row.charIds] : null,
    afterRecordId: row.afterRecordId,
  };
}

/**
 * The table's rows with the unsaved ones laid over them: a stored record's row
 * takes its changed cells (a record deleted meanwhile takes nothing); a new row
 * goes below the record it stood under, in the order the rows came, or below
 * the last record when that one is gone. Returns the rows and, for each row
 * laid over, its index, its text as stored (stored records) and its failure.
 */
export function layOverUnsavedRows(
  base: TableRows,
  unsaved: readonly UnsavedRow[],
): TableRows & { restored: RestoredRow[] } {
  const overStored = new Map<number, UnsavedRow>();
  // New rows by the index of the base row they go below (-1: the top).
  const newRowsBelow = new Map<number, UnsavedRow[]>();
  const lastStored = base.recordIds.findLastIndex((id) => id !== null);
  for (const row of unsaved) {
    if (row.recordId !== null) {
      overStored.set(row.recordId, row);
      continue;
    }
    const anchor = row.afterRecordId === null ? -1 : base.recordIds.indexOf(row.afterRecordId);
    const below = anchor < 0 && row.afterRecordId !== null ? lastStored : anchor;
    newRowsBelow.set(below, [...(newRowsBelow.get(below) ?? []), row]);
  }

  const textRows: (readonly string[])[] = [];
  const charIdRows: (readonly number[])[] = [];
  const recordIds: (number | null)[] = [];
  const restored: RestoredRow[] = [];
  const failureOf = (row: UnsavedRow) => ("failure" in row ? { failure: row.failure } : {});
  const placeNewRows = (below: number) => {
    for (const row of newRowsBelow.get(below) ?? []) {
      restored.push({ row: textRows.length, storedText: null, ...failureOf(row) });
      textRows.push(overlay([], row.cells));
      charIdRows.push(row.charIds ?? []);
      recordIds.push(null);
    }
  };
  placeNewRows(-1);
  base.recordIds.forEach((recordId, i) => {
    const over = recordId === null ? undefined : overStored.get(recordId);
    if (over) restored.push({ row: textRows.length, storedText: base.textRows[i], ...failureOf(over) });
    textRows.push(over ? overlay(base.textRows[i], over.cells) : base.textRows[i]);
    charIdRows.push(over?.charIds ?? base.charIdRows[i] ?? []);
    recordIds.push(recordId);
    placeNewRows(i);
  });
  return { textRows, charIdRows, recordIds, restored };
}

function overlay(cells: readonly string[], changes: ReadonlyMap<number, string>): string[] {
  const next = [...cells];
  for (const [col, value] of changes) {
    while (next.length < col) next.push("");
    next[col] = value;
  }
  return next;
}
