// Nothing typed into a table is lost: closing the project or the window
// flushes it, and a table that goes (another tab, view or language) saves its
// changed rows; a close that comes right after the table went still waits for
// those saves. A layout effect, so that on the way out the cell being edited is
// still there to hand over its value.

import { type RefObject, useLayoutEffect, useRef } from "react";
import { registerFlush } from "../shell/app/pending-writes";
import { reportListFailure, trackListSaves } from "./list-saves";
import type { SaveQueue } from "./save-queue";
import type { GridHandle } from "./spreadsheet-grid";

export interface FlushOnLeave<F> {
  /** The list the table edits, under which a failure after it went is kept for the next table. */
  list: string;
  queue: SaveQueue;
  gridRef: RefObject<GridHandle | null>;
  /** Queues every changed row; resolves when the queue is idle. */
  flushDirtyRows: (onFailure?: (failure: F) => void) => Promise<void>;
  /** The message of a save that failed after the table went. */
  failureText: (failure: F) => string;
  /** False for a table that does not save by itself. */
  enabled?: boolean;
}

/**
 * Returns whether the close flush has written every changed row; the table
 * clears it at each change, so that a table going after the project closed
 * writes nothing more.
 */
export function useFlushOnLeave<F>(table: FlushOnLeave<F>): RefObject<boolean> {
  const flushedForClose = useRef(false);
  const latest = useRef(table);
  latest.current = table;

  useLayoutEffect(() => {
    const { enabled = true, list, queue, gridRef, flushDirtyRows } = latest.current;
    if (!enabled) return;
    const release = trackListSaves(list, queue);
    const unregister = registerFlush(async () => {
      gridRef.current?.commitEditing();
      await flushDirtyRows();
      flushedForClose.current = true;
    });
    return () => {
      unregister();
      gridRef.current?.commitEditing();
      if (!flushedForClose.current) {
        void flushDirtyRows((failure) => reportListFailure(list, latest.current.failureText(failure)));
        const unregisterLate = registerFlush(() => queue.idle());
        void queue.idle().then(unregisterLate);
      }
      release();
    };
    // One registration for the table's life.
  }, []);

  return flushedForClose;
}
