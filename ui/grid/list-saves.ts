// Saves of a table outlive the table: when the user switches a tab, the table
// goes and its queue goes on writing. A new table of the same list must not be
// built from data read before those writes landed, or its first save would
// write the old values back. Tables register their queue under the list they
// edit; a new table waits for every queue of its list, then reads afresh.

import type { SaveQueue } from "./save-queue";

// Each queue with the number of tables holding it (a table may register twice
// while React checks its effects).
const queuesByList = new Map<string, Map<SaveQueue, number>>();
const failuresByList = new Map<string, string[]>();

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
  return (queuesByList.get(list)?.size ?? 0) > 0;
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

/** Waits until every queue of the list is idle; returns the failures kept meanwhile and forgets them. */
export async function settleListSaves(list: string): Promise<string[]> {
  const queues = [...(queuesByList.get(list)?.keys() ?? [])];
  await Promise.all(queues.map((queue) => queue.idle()));
  const failures = failuresByList.get(list) ?? [];
  failuresByList.delete(list);
  return failures;
}
