// Nothing typed into a table is lost: closing the project or the window
// flushes it, and a table that goes (another tab, view or language) saves its
// changed rows; a close that comes right after the table went still waits for
// those saves. A layout effect, so that on the way out the cell being edited is
// still there to hand over its value.

import { type RefObject, useLayoutEffect, useRef } from "react";
import { registerFlush } from "../shell/app/pending-writes";
import { reportListFailure, trackListLeave, trackListSaves } from "./list-saves";
import type { SaveQueue } from "./save-queue";
import type { GridHandle } from "./spreadsheet-grid";

export interface FlushOnLeave<F> {
  /** The list the table edits, under which a failure after it went is kept for the next table. */
  list: string;
  queue: SaveQueue;
  gridRef: RefObject<GridHandle | null>;
  /** Queues every changed row; resolves when the queue is idle. */
  flushDirtyRows: (onFailure?: (failure: F) => void) => Promise<void>;
  /** The message of a save that failed after the table went; null for one the table hands over otherwise. */
  failureText: (failure: F) => string | null;
  /** Called once the table went and its saves have settled: it hands over what it could not save. */
  onLeft?: () => void;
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
        const leaving = flushDirtyRows((failure) => {
          const text = latest.current.failureText(failure);
          if (text !== null) reportListFailure(list, text);
        }).then(() => latest.current.onLeft?.());
        trackListLeave(list, leaving);
        const unregisterLate = registerFlush(() => queue.idle());
        void queue.idle().then(unregisterLate);
      }
      release();
    };
    // One registration for the table's life.
  }, []);

  return flushedForClose;
}
