// The rows an owner edits in the grid: their texts, the record ids behind them
// (characters of a scene, the saved record) and which rows changed. Every row
// also carries a key of its own that survives insertions and removals, so a
// save that waits or runs while rows move still finds its row, and never
// writes one row's cells into another row's record.

export interface CellChange {
  /** Data index of the row. */
  row: number;
  col: number;
  value: string;
}

export interface GridRowsSnapshot {
  textRows: readonly string[][];
  charIdRows: readonly number[][];
  recordIds: readonly (number | null)[];
}

export interface GridRowsOptions {
  numCols: number;
  minRows?: number;
  initialTextRows?: readonly (readonly string[])[];
  initialCharIdRows?: readonly (readonly number[])[];
  initialRecordIds?: readonly (number | null)[];
}

/** A stable identity of one row, unchanged while rows above it come and go. */
export type RowKey = number;

export interface GridRowStore {
  subscribe(onChange: () => void): () => void;
  getSnapshot(): GridRowsSnapshot;

  getTextRows(): readonly string[][];
  getCharIdRows(): readonly number[][];
  getRecordIds(): readonly (number | null)[];
  getRecordId(row: number): number | null;
  setRecordId(row: number, id: number | null): void;

  markDirty(row: number): void;
  clearDirty(row: number): void;
  isDirty(row: number): boolean;
  /** Data indexes of the dirty rows, in the order they became dirty. */
  getDirtyRows(): number[];

  updateRow(row: number, edit: (cells: string[]) => void): void;
  applyTextChanges(changes: readonly CellChange[]): void;
  setCharIds(row: number, ids: readonly number[]): void;
  setCharIdRows(next: number[][] | ((current: readonly number[][]) => number[][])): void;
  addRow(): void;
  removeRow(row: number): void;

  rowKey(row: number): RowKey;
  /** The current data index of a row key; -1 once the row is gone. */
  rowIndex(key: RowKey): number;
}

export function createGridRowStore(options: GridRowsOptions): GridRowStore {
  const { numCols } = options;
  const minRows = options.minRows ?? 20;
  const emptyRow = () => Array<string>(numCols).fill("");

  let textRows: string[][] = (options.initialTextRows ?? []).map((row) => [...row]);
  while (textRows.length < minRows) textRows.push(emptyRow());
  let charIdRows: number[][] = textRows.map((_, i) => [...(options.initialCharIdRows?.[i] ?? [])]);
  let recordIds: (number | null)[] = textRows.map((_, i) => options.initialRecordIds?.[i] ?? null);

  let nextKey = 1;
  let keys: RowKey[] = textRows.map(() => nextKey++);
  // Insertion order is the order rows became dirty.
  const dirty = new Set<RowKey>();

  let snapshot: GridRowsSnapshot = { textRows, charIdRows, recordIds };
  const listeners = new Set<() => void>();
  const publish = () => {
    snapshot = { textRows, charIdRows, recordIds };
    for (const listener of listeners) listener();
  };

  /** Appends empty rows to every array until `row` exists; true when it had to. */
  const ensureRow = (row: number): boolean => {
    if (row < textRows.length) return false;
    const count = row + 1 - textRows.length;
    textRows = [...textRows, ...Array.from({ length: count }, emptyRow)];
    charIdRows = [...charIdRows, ...Array.from({ length: count }, () => [])];
    recordIds = [...recordIds, ...Array<null>(count).fill(null)];
    keys = [...keys, ...Array.from({ length: count }, () => nextKey++)];
    return true;
  };

  const copyRow = (row: readonly string[] | undefined) => {
    const copy = row ? [...row] : [];
    while (copy.length < numCols) copy.push("");
    return copy;
  };

  const indexOf = (key: RowKey) => keys.indexOf(key);

  return {
    subscribe(onChange) {
      listeners.add(onChange);
      return () => listeners.delete(onChange);
    },
    getSnapshot: () => snapshot,

    getTextRows: () => textRows,
    getCharIdRows: () => charIdRows,
    getRecordIds: () => recordIds,
    getRecordId: (row) => recordIds[row] ?? null,
    setRecordId(row, id) {
      if (row < 0) return;
      const grown = ensureRow(row);
      if (recordIds[row] === id) {
        if (grown) publish();
        return;
      }
      recordIds = [...recordIds];
      recordIds[row] = id;
      publish();
    },

    markDirty(row) {
      if (row < 0) return;
      if (ensureRow(row)) publish();
      dirty.add(keys[row]);
    },
    clearDirty(row) {
      const key = keys[row];
      if (key !== undefined) dirty.delete(key);
    },
    isDirty: (row) => keys[row] !== undefined && dirty.has(keys[row]),
    getDirtyRows() {
      const indexByKey = new Map(keys.map((key, row) => [key, row]));
      return [...dirty].flatMap((key) => indexByKey.get(key) ?? []);
    },

    updateRow(row, edit) {
      if (row < 0) return;
      ensureRow(row);
      const copy = copyRow(textRows[row]);
      edit(copy);
      textRows = [...textRows];
      textRows[row] = copy;
      publish();
    },

    applyTextChanges(changes) {
      if (changes.length === 0) return;
      const last = changes.reduce((max, change) => Math.max(max, change.row), -1);
      ensureRow(last);
      const rows = [...textRows];
      const copied = new Set<number>();
      for (const { row, col, value } of changes) {
        if (row < 0 || col < 0) continue;
        if (!copied.has(row)) {
          rows[row] = copyRow(rows[row]);
          copied.add(row);
        }
        rows[row][col] = value;
      }
      textRows = rows;
      publish();
    },

    setCharIds(row, ids) {
      if (row < 0) return;
      ensureRow(row);
      charIdRows = [...charIdRows];
      charIdRows[row] = [...ids];
      publish();
    },
    setCharIdRows(next) {
      charIdRows = typeof next === "function" ? next(charIdRows) : next;
      publish();
    },

    addRow() {
      textRows = [...textRows, emptyRow()];
      charIdRows = [...charIdRows, []];
      recordIds = [...recordIds, null];
      keys = [...keys, nextKey++];
      publish();
    },

    removeRow(row) {
      if (row < 0 || row >= textRows.length) return;
      dirty.delete(keys[row]);
      const without = <T>(list: readonly T[]) => list.filter((_, i) => i !== row);
      textRows = without(textRows);
      charIdRows = without(charIdRows);
      recordIds = without(recordIds);
      keys = without(keys);
      publish();
    },

    rowKey(row) {
      if (ensureRow(row)) publish();
      return keys[row];
    },
    rowIndex: indexOf,
  };
}
