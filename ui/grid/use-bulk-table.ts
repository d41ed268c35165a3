// What every bulk table sets up around its grid: the row store, the save
// queue and the saver over it, the error lines, the save of all rows, the
// delete question, and nothing typed going astray: closing the project or the
// window flushes the table and learns how many rows it could not save; a table
// that goes (another tab, view or language) saves its changed rows and hands
// what it could not save, with its errors, to the next table of its list. A
// layout effect, so that on the way out the cell being edited is still there
// to hand over its value.

import { useCallback, useLayoutEffect, useReducer, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { TextKey } from "../base/i18n/en";
import { useLatest, useStableCallback } from "../base/lib/use-latest";
import type { PasteProblem } from "./clipboard";
import type { GridRowStore } from "./grid-rows";
import {
  keepUnsavedRows,
  type RegisterFlush,
  reportListFailure,
  trackListLeave,
  trackListSaves,
} from "./list-saves";
import { createSaveQueue, type SaveQueue } from "./save-queue";
import type { GridHandle } from "./spreadsheet-grid";
import type { PendingDelete, SaveErrorLine, TableSaver } from "./table-saver";
import type { RestoredRow } from "./unsaved-rows";
import { useGridRows } from "./use-grid-rows";

/** What the hook needs of a table's saver: the shared core, with whatever the table adds. */
export type BulkSaver<P> = Pick<
  TableSaver<P, string>,
  | "saveRow"
  | "saveRows"
  | "flushDirtyRows"
  | "saveAll"
  | "requestDelete"
  | "confirmDelete"
  | "restore"
  | "unsavedRows"
  | "pending"
  | "errorLines"
>;

export interface BulkTableOptions<P, S extends BulkSaver<P>> {
  /** Makes the table's saver, once, over its row store and save queue. */
  createSaver: (store: GridRowStore, queue: SaveQueue, onErrorsChange: () => void) => S;
  /** The list the table edits: a new table of it waits for this one's saves and takes what it left. */
  list: string;
  numCols: number;
  minRows: number;
  initialTextRows?: readonly (readonly string[])[];
  initialCharIdRows?: readonly (readonly number[])[];
  initialRecordIds?: readonly (number | null)[];
  /** Rows an earlier table of the list could not save, laid over the initial rows. */
  restoredRows?: readonly RestoredRow[];
  /** Rows save as they are left, and the table saves its changed rows when it goes. */
  autoSave: boolean;
  /** The frame's registry of what must be settled before the project or the window closes. */
  registerFlush: RegisterFlush;
  formatLine(line: SaveErrorLine<P>): string;
  /** Failures of saves an earlier table of the list made after it was gone. */
  earlierFailures?: readonly string[];
  /** Called after a successful save of all rows. */
  onComplete?(): void;
}

const PASTE_PROBLEM_TEXT: Record<PasteProblem, TextKey> = {
  empty: "bulk_paste_empty",
  unreadable: "bulk_paste_unreadable",
};

export function useBulkTable<P, S extends BulkSaver<P>>(options: BulkTableOptions<P, S>) {
  const { t } = useTranslation();
  const rows = useGridRows({
    numCols: options.numCols,
    minRows: options.minRows,
    initialTextRows: options.initialTextRows,
    initialCharIdRows: options.initialCharIdRows,
    initialRecordIds: options.initialRecordIds,
  });
  const gridRef = useRef<GridHandle>(null);
  const [, errorsChanged] = useReducer((n: number) => n + 1, 0);
  const [{ queue, saver }] = useState(() => {
    const queue = createSaveQueue();
    const saver = options.createSaver(rows.store, queue, errorsChanged);
    saver.restore(options.restoredRows ?? []);
    return { queue, saver };
  });
  // Set when the project closes for good, cleared by any edit after it: a
  // table that goes after its project closed writes nothing more.
  const closedForGood = useRef(false);
  const latest = useLatest(options);
  // The owner's latest, for saves that end after the table went.
  const formatLine = useStableCallback(options.formatLine);
  // Reads the handle when called: as the table goes, its cleanup runs before
  // the grid's, so the handle and the cell being edited are still there.
  const commitEditing = useCallback(() => gridRef.current?.commitEditing(), []);

  useLayoutEffect(() => {
    const { list, autoSave, registerFlush } = latest.current;
    const release = autoSave ? trackListSaves(list, queue) : () => undefined;
    const unregister = registerFlush(
      async () => {
        commitEditing();
        if (autoSave) await saver.flushDirtyRows();
        return saver.unsavedRows().length;
      },
      { pending: () => saver.pending(), closing: () => (closedForGood.current = true) },
    );
    return () => {
      unregister();
      commitEditing();
      if (autoSave && !closedForGood.current) {
        const leaving = saver.flushDirtyRows().then(() => {
          keepUnsavedRows(list, saver.unsavedRows(), registerFlush);
          for (const line of saver.errorLines()) {
            if (line.row === null && line.error.kind === "failed") reportListFailure(list, formatLine(line));
          }
        });
        trackListLeave(list, leaving);
        // A close right after the table went still waits for its saves.
        const unregisterLate = registerFlush(() => leaving.then(() => 0), { pending: () => true });
        void leaving.then(unregisterLate, unregisterLate);
      }
      release();
    };
    // One registration for the table's life.
  }, [queue, saver, latest, commitEditing, formatLine]);

  const [saving, setSaving] = useState(false);
  const saveAll = async () => {
    commitEditing();
    setSaving(true);
    const saved = await saver.saveAll();
    setSaving(false);
    if (saved) latest.current.onComplete?.();
  };

  // Why the last paste brought nothing; it goes with the next paste or edit.
  const [pasteProblem, setPasteProblem] = useState<PasteProblem | null>(null);

  const [pendingDelete, setPendingDelete] = useState<PendingDelete | null>(null);
  // The closing question keeps its name while it fades out.
  const [shownName, setShownName] = useState("");

  return {
    rows,
    gridRef,
    saver,
    /** Every change of the rows calls this: what the table holds is to be saved again. */
    markEdited() {
      closedForGood.current = false;
      setPasteProblem(null);
    },
    /** The grid's word on each paste: a paste that brought nothing is said first in the error lines. */
    onPasteProblem: setPasteProblem,
    errorLines: [
      ...(pasteProblem ? [t(PASTE_PROBLEM_TEXT[pasteProblem])] : []),
      ...(options.earlierFailures ?? []),
      ...saver.errorLines().map(options.formatLine),
    ],
    saving,
    saveAll: () => void saveAll(),
    onDeleteRow({ row }: { row: number }) {
      const pending = saver.requestDelete(row);
      if (!pending) return;
      setPendingDelete(pending);
      setShownName(pending.name);
    },
    deleteQuestion: {
      open: pendingDelete !== null,
      name: shownName,
      onOpenChange: (open: boolean) => !open && setPendingDelete(null),
      onConfirm: () => pendingDelete && void saver.confirmDelete(pendingDelete),
    },
  };
}
