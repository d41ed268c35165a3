// How a character table writes: every write goes through the table's one save
// queue, rows are addressed by their stable key (never by an index that may
// shift while a save waits or runs), and every failure stays visible until the
// same write succeeds.

import { errorLinesInRowOrder, type GridRowStore, type RowKey } from "../grid/grid-rows";
import type { SaveQueue } from "../grid/save-queue";
import type { Character, CharacterInput } from "../shell/api/types";
import { buildCharacterInput, type CastKind, isRowFilled } from "./character-columns";

export interface CharacterSaverDeps {
  kind: CastKind;
  store: GridRowStore;
  queue: SaveQueue;
  /** With autosave rows save as they are left and deletions delete records. */
  autoSave: boolean;
  upsert(input: CharacterInput): Promise<Character>;
  remove(id: number): Promise<unknown>;
  /** Marks the cached character lists stale and waits for their refetch. */
  invalidate(): Promise<unknown>;
  /** The cached record of an id, for the fields the table has no column for. */
  cachedRecord(id: number): Character | undefined;
  /** Called whenever the error lines change. */
  onErrorsChange(): void;
}

export interface SaveErrorLine {
  /** Current data index of the row the failure belongs to; null for a failure of no row. */
  row: number | null;
  /** The failure's text. */
  error: unknown;
}

export interface PendingDelete {
  rowKey: RowKey;
  recordId: number;
  name: string;
}

export type CharacterSaver = ReturnType<typeof createCharacterSaver>;

export function createCharacterSaver(deps: CharacterSaverDeps) {
  const { kind, store, queue } = deps;
  // Failures by the write they belong to; each goes when that write succeeds.
  const errors = new Map<string, { rowKey: RowKey | null; error: unknown }>();
  // Records as this table last wrote them: fresher than the cache while
  // invalidations are put off behind a busy queue.
  const written = new Map<number, Character>();
  let invalidationOwed = false;

  const setError = (key: string, rowKey: RowKey | null, error: unknown) => {
    // A failure whose row has gone since is still shown, as one of no row.
    const stillThere = rowKey !== null && store.rowIndex(rowKey) >= 0;
    errors.set(key, { rowKey: stillThere ? rowKey : null, error });
    deps.onErrorsChange();
  };
  const clearError = (key: string) => {
    if (errors.delete(key)) deps.onErrorsChange();
  };

  const storedRecord = (id: number) => written.get(id) ?? deps.cachedRecord(id);

  /**
   * One list read after a run of saves instead of one per row: a pasted block
   * of a thousand rows would otherwise read the whole list a thousand times.
   */
  const settleInvalidation = async () => {
    if (!invalidationOwed || queue.waiting() > 0) return;
    invalidationOwed = false;
    await deps.invalidate();
  };

  /** Writes one row found by its key; the row's cells are read as the write starts. */
  const writeRow = async (rowKey: RowKey): Promise<void> => {
    const row = store.rowIndex(rowKey);
    if (row < 0) return;
    const cells = store.getTextRows()[row];
    if (!isRowFilled(cells)) return;
    const recordId = store.getRecordId(row);
    const record = await deps.upsert(
      buildCharacterInput(kind, cells, recordId, recordId === null ? undefined : storedRecord(recordId)),
    );
    written.set(record.id, record);
    invalidationOwed = true;

    const now = store.rowIndex(rowKey);
    if (now < 0) {
      // The row was deleted while its first save ran: that save made a record
      // nobody can see any more, so it goes too.
      if (recordId === null && deps.autoSave) {
        await deps.remove(record.id);
        written.delete(record.id);
      }
      return;
    }
    store.setRecordId(now, record.id);
    // An edit made while the write ran keeps the row dirty, for the next save.
    if (store.getTextRows()[now] === cells) store.clearDirty(now);
  };

  const saveRow = (row: number): Promise<void> => {
    const cells = store.getTextRows()[row];
    if (!isRowFilled(cells)) return Promise.resolve();
    if (!store.isDirty(row) && store.getRecordId(row) !== null) return Promise.resolve();
    const rowKey = store.rowKey(row);
    const key = `row:${rowKey}`;
    return queue
      .enqueue(key, async () => {
        try {
          await writeRow(rowKey);
        } finally {
          await settleInvalidation();
        }
      })
      .then(
        () => clearError(key),
        (error: unknown) => {
          setError(key, rowKey, error);
          throw error;
        },
      );
  };

  return {
    /** Saves a row that is filled and changed (or never saved); failures land in the error lines. */
    saveRow: (row: number) => saveRow(row).catch(() => undefined),

    /** Saves several rows, each once, in the order given. */
    saveRows(rows: readonly number[]) {
      for (const row of new Set(rows)) void saveRow(row).catch(() => undefined);
    },

    /**
     * Queues every dirty row (the table is going, or the project or window
     * closes); resolves when the queue is idle. Failures go to `onFailure`.
     */
    async flushDirtyRows(onFailure?: (error: unknown) => void) {
      for (const row of store.getDirtyRows()) void saveRow(row).catch((error) => onFailure?.(error));
      await queue.idle();
    },

    /** Saves every filled row in order, changed or not; the first failure ends it. */
    async saveAll() {
      errors.clear();
      deps.onErrorsChange();
      const rowKeys = store.getTextRows().map((_, row) => store.rowKey(row));
      let failedRow: RowKey | null = null;
      try {
        await queue.enqueue("bulk-save", async () => {
          for (const rowKey of rowKeys) {
            failedRow = rowKey;
            await writeRow(rowKey);
          }
          failedRow = null;
          invalidationOwed = false;
          await deps.invalidate();
        });
        return true;
      } catch (error) {
        setError("bulk-save", failedRow, error);
        return false;
      }
    },

    /**
     * Asks for a row's deletion. A saved row of an autosaving table needs a
     * confirmation (returned); any other row goes at once. A record its first,
     * still running save is making is deleted as soon as that save is done.
     */
    requestDelete(row: number): PendingDelete | null {
      const recordId = store.getRecordId(row);
      if (deps.autoSave && recordId !== null) {
        return { rowKey: store.rowKey(row), recordId, name: (store.getTextRows()[row]?.[1] ?? "").trim() };
      }
      clearError(`row:${store.rowKey(row)}`);
      store.removeRow(row);
      return null;
    },

    /** Deletes a confirmed record after every earlier write; the row goes once that succeeded. */
    async confirmDelete({ rowKey, recordId }: PendingDelete) {
      const key = `delete:${recordId}`;
      try {
        await queue.enqueue(key, () => deps.remove(recordId));
      } catch (error) {
        setError(key, rowKey, error);
        return;
      }
      written.delete(recordId);
      clearError(key);
      clearError(`row:${rowKey}`);
      const row = store.rowIndex(rowKey);
      if (row >= 0) store.removeRow(row);
      await deps.invalidate();
    },

    /** The failures to show, those of rows first in row order; failures of deleted rows are gone. */
    errorLines(): SaveErrorLine[] {
      return errorLinesInRowOrder(errors.values(), store);
    },
  };
}
