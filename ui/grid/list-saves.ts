// Saves of a table outlive the table: when the user switches a tab, the table
// goes and its queue goes on writing. A new table of the same list must not be
// built from data read before those writes landed, or its first save would
// write the old values back. Tables register their queue under the list they
// edit; a new table waits for every queue of its list, then reads afresh.
// What a gone table could not save (its failures, its unsaved rows) is kept
// under the list for the next table, until the project closes; closing asks
// before it drops them.

import type { SaveQueue } from "./save-queue";
import type { UnsavedRow } from "./unsaved-rows";

/**
 * How a table tells the frame what it holds: `flush` sends what it can and
 * resolves with the number of rows it could not save; `pending` says at once
 * whether anything is held, queued or unsaved; `closing` says that the
 * project closes for good. Returns the unregistration.
 */
export type RegisterFlush = (
  flush: () => Promise<number | void>,
  options?: { pending?(): boolean; closing?(): void },
) => () => void;

// Each queue with the number of tables holding it (a table may register twice
// while React checks its effects).
const queuesByList = new Map<string, Map<SaveQueue, number>>();
const failuresByList = new Map<string, string[]>();
// Tables that went and are still handing over what they could not save.
const leavesByList = new Map<string, Set<Promise<unknown>>>();
const unsavedByList = new Map<string, { rows: UnsavedRow[]; release(): void }>();

/**
 * Registers a table's queue under its list. The returned release is called
 * when the table goes; the queue stays registered until it is idle.
 */
export function trackListSaves(list: string, queue: SaveQueue): () => void {
  let queues = queuesByList.get(list);
  if (!queues) queuesByList.set(list, (queues = new Map()));
  queues.set(queue, (queues.get(queue) ?? 0) + 1);
  let released = false;
  return () => {
    if (released) return;
    released = true;
    void queue.idle().then(() => {
      const holders = queues.get(queue)! - 1;
      if (holders > 0) queues.set(queue, holders);
      else queues.delete(queue);
      if (queues.size === 0 && queuesByList.get(list) === queues) queuesByList.delete(list);
    });
  };
}

/** True while some queue of the list has a task waiting or running, or a gone table's queue is registered. */
export function hasPendingListSaves(list: string): boolean {
  return (queuesByList.get(list)?.size ?? 0) > 0 || (leavesByList.get(list)?.size ?? 0) > 0;
}

/** A table that went hands over what it could not save once `leaving` settles; the next table waits for it. */
export function trackListLeave(list: string, leaving: Promise<unknown>): void {
  let leaves = leavesByList.get(list);
  if (!leaves) leavesByList.set(list, (leaves = new Set()));
  leaves.add(leaving);
  const done = () => {
    leaves.delete(leaving);
    if (leaves.size === 0 && leavesByList.get(list) === leaves) leavesByList.delete(list);
  };
  leaving.then(done, done);
}

/**
 * Keeps the rows a gone table could not save, for the next table of the list.
 * A list has one table at a time, so the rows of the table that went last
 * replace any kept before. While kept they count as unsaved for `register`.
 */
export function keepUnsavedRows(list: string, rows: readonly UnsavedRow[], register?: RegisterFlush): void {
  unsavedByList.get(list)?.release();
  unsavedByList.delete(list);
  if (rows.length === 0) return;
  const kept = [...rows];
  const release = register?.(async () => kept.length, { pending: () => true }) ?? (() => undefined);
  unsavedByList.set(list, { rows: kept, release });
}

/** The rows kept for the list, handed out once: from then on the table that took them counts them. */
export function takeUnsavedRows(list: string): UnsavedRow[] {
  const kept = unsavedByList.get(list);
  unsavedByList.delete(list);
  kept?.release();
  return kept?.rows ?? [];
}

/** Forgets what gone tables left for the next ones: their project has closed. */
export function forgetListLeftovers(): void {
  failuresByList.clear();
  for (const kept of unsavedByList.values()) kept.release();
  unsavedByList.clear();
}

/**
 * Keeps the message of a save that failed after its table was gone, so that
 * the next table of the list can show it: nothing failed is shown as saved.
 */
export function reportListFailure(list: string, message: string): void {
  const failures = failuresByList.get(list) ?? [];
  failures.push(message);
  failuresByList.set(list, failures);
}

/** Waits until every queue of the list is idle and every gone table has handed over. */
export async function whenListSettled(list: string): Promise<void> {
  const queues = [...(queuesByList.get(list)?.keys() ?? [])];
  const leaves = [...(leavesByList.get(list) ?? [])];
  await Promise.all([...queues.map((queue) => queue.idle()), Promise.allSettled(leaves)]);
}

/** The failures kept for the list, handed out once. */
export function takeListFailures(list: string): string[] {
  const failures = failuresByList.get(list) ?? [];
  failuresByList.delete(list);
  return failures;
}
