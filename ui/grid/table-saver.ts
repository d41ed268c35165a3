// How a bulk table writes, whatever its rows are: every write goes through the
// table's one save queue, so no two ever overlap; rows are addressed by their
// stable key, never by an index that may shift while a save waits or runs;
// every failure stays visible until the same write succeeds; and a row that
// could not be saved keeps its text, its error and its place, for the next
// table of the list and for the question before closing. What a row is and how
// it is written (one command or several) is the table's own: its writer.

import type { GridRowStore, RowKey } from "./grid-rows";
import type { SaveQueue } from "./save-queue";
import { type UnsavedRow, unsavedRowOf } from "./unsaved-rows";

export type SaveError<P> = { kind: "problem"; problem: P } | { kind: "failed"; error: unknown };

export interface SaveErrorLine<P> {
  /** The row's current data index; null for a failure of no row, or of a row deleted since. */
  row: number | null;
  error: SaveError<P>;
}

/** What saving a row would do: nothing (nothing to save yet), refuse it for what it holds, or write it. */
export type RowCheck<P> = { kind: "skip" } | { kind: "problems"; problems: P[] } | { kind: "save" };

/** One row as a write finds it when it starts. */
export interface RowWrite<R extends string> {
  rowKey: RowKey;
  cells: readonly string[];
  /** The row's text as last saved (as loaded for a stored record; empty for a new row). */
  baseline: readonly string[];
  charIds: readonly number[];
  /** The row's record; null for a row never saved. */
  recordId: number | null;
  /** Attaches a new record to its row at once, so that a later failure updates it instead of making another; false once the row is gone. */
  attach(recordId: number): boolean;
  /** Cached reads the write made stale: read again once, when the run of writes is over. */
  owe(...reads: R[]): void;
}

export interface TableWriter<P, R extends string> {
  check(cells: readonly string[], baseline: readonly string[], saved: boolean): RowCheck<P>;
  /** Order of problems in a whole-table check: lower first, then by row. */
  rank?(problem: P): number;
  /** Writes a row; resolves with its record's id. `all`: part of a whole-table save. */
  write(row: RowWrite<R>, mode: "row" | "all"): Promise<number>;
  /** Deletes a record (and marks what that makes stale). */
  deleteRecord(id: number): Promise<unknown>;
  /** Reads the reads a run of writes made stale, once. */
  reload(reads: R[]): Promise<unknown>;
  /** Before a whole-table save writes its rows (inside its task), with the rows as they are then. */
  prepareAll?(rows: readonly { cells: readonly string[]; baseline: readonly string[]; saved: boolean }[]): Promise<void>;
  /** After a whole-table save wrote every row (inside its task). */
  finishAll?(): Promise<void>;
  /** The characters stored for a record, when the table keeps characters beside its rows. */
  storedCharIds?(recordId: number): readonly number[];
  /** What the delete question calls the row. */
  nameOf(cells: readonly string[]): string;
}

export interface TableSaverOptions<P, R extends string> {
  store: GridRowStore;
  queue: SaveQueue;
  writer: TableWriter<P, R>;
  /** Whether deleting a saved row deletes its record (a table that saves by itself). */
  deletesRecords: boolean;
  /** Called whenever the error lines change. */
  onErrorsChange(): void;
  /** Called when the queue has nothing left to run. */
  onIdle?(): void;
}

export interface PendingDelete {
  rowKey: RowKey;
  recordId: number;
  /** The row as the question names it. */
  name: string;
}

/** A row not saved because of what it holds (shown as its error line). */
export class RowRefused<P> extends Error {
  constructor(readonly problem: P) {
    super("row refused");
  }
}

interface Entry<P> {
  rowKey: RowKey | null;
  error: SaveError<P>;
}

type Outcome = { saved: true; recordId: number } | { saved: false };

const NO_TEXT: readonly string[] = [];

export type TableSaver<P, R extends string> = ReturnType<typeof createTableSaver<P, R>>;

export function createTableSaver<P, R extends string>(options: TableSaverOptions<P, R>) {
  const { store, queue, writer } = options;
  // Each row's text as last saved: stored records start from the text they were loaded with.
  const baselines = new Map<RowKey, readonly string[]>();
  store.getRecordIds().forEach((id, row) => {
    if (id !== null) baselines.set(store.rowKey(row), store.getTextRows()[row]);
  });
  const baselineOf = (rowKey: RowKey) => baselines.get(rowKey) ?? NO_TEXT;

  // Failures by the write they belong to; each goes when that write succeeds.
  const errors = new Map<string, Entry<P>>();
  // The whole-table save's lines: its refusal (one line per problem) or its failure.
  let generalErrors: Entry<P>[] = [];

  const setError = (slot: string, rowKey: RowKey | null, error: SaveError<P>) => {
    errors.set(slot, { rowKey, error });
    options.onErrorsChange();
  };
  const clearError = (slot: string) => {
    if (errors.delete(slot)) options.onErrorsChange();
  };
  const rowSlot = (rowKey: RowKey) => `row:${rowKey}`;
  const slotsOf = (rowKey: RowKey) => [rowSlot(rowKey), `chars:${rowKey}`];

  // Every task of the table goes through here, so that the table knows when it is busy.
  let started = 0;
  let running = 0;
  const enqueue = <T>(slot: string, task: () => Promise<T>): Promise<T> =>
    queue.enqueue(slot, async () => {
      started++;
      running++;
      try {
        return await task();
      } finally {
        running--;
        if (running === 0 && queue.waiting() === 0) options.onIdle?.();
      }
    });

  // Reads owed a refetch: read once after a run of saves (a pasted block) instead of once per row.
  const owed = new Set<R>();
  const settle = async (now = false) => {
    if (owed.size === 0 || (queue.waiting() > 0 && !now)) return;
    const reads = [...owed];
    owed.clear();
    await writer.reload(reads);
  };

  const checkRow = (row: number): RowCheck<P> =>
    writer.check(store.getTextRows()[row] ?? NO_TEXT, baselineOf(store.rowKey(row)), store.getRecordId(row) !== null);

  /** Writes one row found by its key, as its cells are when the write starts. */
  const writeRow = async (rowKey: RowKey, mode: "row" | "all"): Promise<Outcome> => {
    const row = store.rowIndex(rowKey);
    if (row < 0) return { saved: false };
    const cells = store.getTextRows()[row];
    const recordId = store.getRecordId(row);
    const check = writer.check(cells, baselineOf(rowKey), recordId !== null);
    if (check.kind === "skip") return { saved: false };
    if (check.kind === "problems") {
      // The row stays dirty and keeps its error until it can be saved.
      setError(rowSlot(rowKey), rowKey, { kind: "problem", problem: check.problems[0] });
      return { saved: false };
    }
    const attach = (id: number) => {
      const now = store.rowIndex(rowKey);
      if (now >= 0) store.setRecordId(now, id);
      return now >= 0;
    };
    const savedId = await writer.write(
      {
        rowKey,
        cells,
        baseline: baselineOf(rowKey),
        charIds: store.getCharIdRows()[row] ?? [],
        recordId,
        attach,
        owe: (...reads) => reads.forEach((read) => owed.add(read)),
      },
      mode,
    );
    if (!attach(savedId)) {
      // Deleted while its first save ran: nobody can see that record any more.
      if (recordId === null && options.deletesRecords) await writer.deleteRecord(savedId);
      return { saved: false };
    }
    baselines.set(rowKey, cells);
    // An edit made while the write ran keeps the row dirty, for the next save.
    const now = store.rowIndex(rowKey);
    if (store.getTextRows()[now] === cells) store.clearDirty(now);
    return { saved: true, recordId: savedId };
  };

  const saveRow = (row: number): Promise<void> => {
    const rowKey = store.rowKey(row);
    const slot = rowSlot(rowKey);
    const check = checkRow(row);
    if (check.kind === "skip") {
      // Nothing to save yet; what the row was refused for before no longer holds.
      clearError(slot);
      return Promise.resolve();
    }
    if (store.getRecordId(row) !== null && !store.isDirty(row)) return Promise.resolve();
    if (check.kind === "problems") {
      setError(slot, rowKey, { kind: "problem", problem: check.problems[0] });
      return Promise.reject(new RowRefused(check.problems[0]));
    }
    return enqueue(slot, async () => {
      try {
        return await writeRow(rowKey, "row");
      } finally {
        await settle();
      }
    }).then(
      (outcome) => {
        if (outcome.saved) clearError(slot);
      },
      (error: unknown) => {
        setError(slot, rowKey, { kind: "failed", error });
        throw error;
      },
    );
  };

  /** The lines of errors kept by row key: a failure of a row deleted since still shows, as one of no row. */
  const linesOf = (entries: Iterable<Entry<P>>): SaveErrorLine<P>[] => {
    const lines: SaveErrorLine<P>[] = [];
    for (const { rowKey, error } of entries) {
      const row = rowKey === null ? null : store.rowIndex(rowKey);
      if (row !== -1) lines.push({ row, error });
      else if (error.kind === "failed") lines.push({ row: null, error });
    }
    return lines;
  };

  /**
   * What the rows hold that is not saved, with each row's failure and place
   * (the saved row above it): for the next table of the list.
   */
  const unsavedRows = (): UnsavedRow[] => {
    const ids = store.getRecordIds();
    const texts = store.getTextRows();
    const chars = store.getCharIdRows();
    const unsaved: UnsavedRow[] = [];
    let afterRecordId: number | null = null;
    // Every row, not only the dirty ones: characters picked in a row never
    // saved, or whose write failed, do not make it dirty.
    ids.forEach((recordId, row) => {
      const rowKey = store.rowKey(row);
      const kept = unsavedRowOf({
        recordId,
        cells: texts[row] ?? NO_TEXT,
        baseline: baselineOf(rowKey),
        charIds: chars[row] ?? [],
        storedCharIds: recordId === null ? null : (writer.storedCharIds?.(recordId) ?? []),
        afterRecordId,
      });
      if (kept) {
        const failure = slotsOf(rowKey).map((slot) => errors.get(slot)?.error).find((error) => error?.kind === "failed");
        unsaved.push(failure?.kind === "failed" ? { ...kept, failure: failure.error } : kept);
      }
      if (recordId !== null) afterRecordId = recordId;
    });
    return unsaved;
  };

  return {
    /** Saves a row that needs it; failures and refusals land in the error lines. */
    saveRow: (row: number) => saveRow(row).catch(() => undefined),

    /** Saves several rows, each once, in the order given. */
    saveRows(rows: readonly number[]) {
      for (const row of new Set(rows)) void saveRow(row).catch(() => undefined);
    },

    /** Queues every changed row and resolves once the queue is idle. */
    async flushDirtyRows() {
      const saves = store.getDirtyRows().map((row) => saveRow(row).catch(() => undefined));
      await Promise.all([...saves, queue.idle()]);
    },

    /**
     * A task of the table beside its row saves (a row's characters): its
     * failure is the row's error under `slot` until the same task succeeds.
     */
    runRowTask(slot: "chars", row: number, task: (rowKey: RowKey) => Promise<void>): Promise<void> {
      const rowKey = store.rowKey(row);
      const key = `${slot}:${rowKey}`;
      return enqueue(key, async () => {
        try {
          await task(rowKey);
        } finally {
          await settle();
        }
      }).then(
        () => clearError(key),
        (error: unknown) => setError(key, rowKey, { kind: "failed", error }),
      );
    },

    /** Marks reads stale for the end of the current run (a task of the table's own). */
    owe(...reads: R[]) {
      for (const read of reads) owed.add(read);
    },

    /**
     * Checks every row and, when none is refused, saves every row there is to
     * save, in row order, as one task; true when all were saved. Refusals are
     * listed all at once (nothing is written); a failure ends the save and
     * names its row.
     */
    async saveAll(): Promise<boolean> {
      const rows = store.getTextRows();
      const rowKeys = rows.map((_, row) => store.rowKey(row));
      const refusals: (Entry<P> & { rank: number; row: number })[] = [];
      rows.forEach((cells, row) => {
        const check = writer.check(cells, baselineOf(rowKeys[row]), store.getRecordId(row) !== null);
        if (check.kind !== "problems") return;
        for (const problem of check.problems) {
          refusals.push({ rowKey: rowKeys[row], row, rank: writer.rank?.(problem) ?? 0, error: { kind: "problem", problem } });
        }
      });
      if (refusals.length > 0) {
        // The lines name every refused row: the rows' own lines would say it twice.
        for (const [slot, { error }] of errors) if (slot.startsWith("row:") && error.kind === "problem") errors.delete(slot);
        refusals.sort((a, b) => a.rank - b.rank || a.row - b.row);
        generalErrors = refusals.map(({ rowKey, error }) => ({ rowKey, error }));
        options.onErrorsChange();
        return false;
      }

      errors.clear();
      generalErrors = [];
      options.onErrorsChange();
      let current: RowKey | null = null;
      try {
        await enqueue("bulk-save", async () => {
          await writer.prepareAll?.(
            store.getTextRows().map((cells, row) => ({
              cells,
              baseline: baselineOf(store.rowKey(row)),
              saved: store.getRecordId(row) !== null,
            })),
          );
          for (const rowKey of rowKeys) {
            current = rowKey;
            await writeRow(rowKey, "all");
          }
          current = null;
          await writer.finishAll?.();
          // Read now, even with tasks waiting: the caller goes on with what it reads.
          await settle(true);
        });
      } catch (error) {
        generalErrors = [{ rowKey: current, error: { kind: "failed", error } }];
        options.onErrorsChange();
        return false;
      }
      // A row the pass refused after all (it changed meanwhile) keeps its line.
      return ![...errors.keys()].some((slot) => slot.startsWith("row:"));
    },

    /** Asks to delete a row: a saved row of a table that deletes records needs a confirmation (returned); any other row goes at once. */
    requestDelete(row: number): PendingDelete | null {
      const recordId = store.getRecordId(row);
      const rowKey = store.rowKey(row);
      if (recordId !== null && options.deletesRecords) {
        return { rowKey, recordId, name: writer.nameOf(store.getTextRows()[row] ?? NO_TEXT).trim() };
      }
      // A first save still running for this row deletes its record once it finds the row gone.
      for (const slot of slotsOf(rowKey)) clearError(slot);
      baselines.delete(rowKey);
      store.removeRow(row);
      return null;
    },

    /** Deletes a confirmed record after every earlier write; the row goes once that succeeded. */
    async confirmDelete({ rowKey, recordId }: PendingDelete): Promise<boolean> {
      const slot = `delete:${recordId}`;
      try {
        await enqueue(slot, () => writer.deleteRecord(recordId));
      } catch (error) {
        setError(slot, rowKey, { kind: "failed", error });
        return false;
      }
      for (const key of [slot, ...slotsOf(rowKey)]) clearError(key);
      baselines.delete(rowKey);
      const row = store.rowIndex(rowKey);
      if (row >= 0) store.removeRow(row);
      return true;
    },

    /** Rows an earlier table left unsaved, laid over this table's rows: they start unsaved, with their errors. */
    restore(rows: readonly { row: number; storedText: readonly string[] | null; failure?: unknown }[]) {
      for (const { row, storedText, failure } of rows) {
        const rowKey = store.rowKey(row);
        if (storedText) baselines.set(rowKey, storedText);
        store.markDirty(row);
        const check = checkRow(row);
        if (check.kind === "problems") {
          errors.set(rowSlot(rowKey), { rowKey, error: { kind: "problem", problem: check.problems[0] } });
        } else if (failure !== undefined) {
          errors.set(rowSlot(rowKey), { rowKey, error: { kind: "failed", error: failure } });
        }
      }
      if (rows.length > 0) options.onErrorsChange();
    },

    unsavedRows,

    /** Whether anything is held, queued or unsaved: what leaving the page now would lose. */
    pending(): boolean {
      return running > 0 || queue.waiting() > 0 || store.getDirtyRows().length > 0 || unsavedRows().length > 0;
    },

    /** How many tasks have started: a read made ahead is good while no other task started after it. */
    tasksStarted: () => started,
    /** Whether a task runs or waits. */
    busy: () => running > 0 || queue.waiting() > 0,

    /** The lines to show: those of rows in row order, then the whole-table save's. */
    errorLines(): SaveErrorLine<P>[] {
      const rowLines = linesOf(errors.values()).sort((a, b) => (a.row ?? Infinity) - (b.row ?? Infinity));
      return [...rowLines, ...linesOf(generalErrors)];
    },
  };
}
