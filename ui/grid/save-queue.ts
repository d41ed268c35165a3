// One serial queue per table: every write of the table goes through it, so
// saves never overlap and run in the order they were asked for.

export type SaveTask<T> = () => Promise<T>;

export interface SaveQueue {
  /**
   * Runs `task` after every task queued before it has settled. While a task
   * with the same key waits (has not started), no second one is queued: the
   * caller gets the waiting task's promise, and since tasks read the current
   * state when they start, that task also saves the newer edit.
   */
  enqueue<T>(key: string, task: SaveTask<T>): Promise<T>;
  /** Settles once no task is waiting or running, including tasks queued meanwhile. */
  idle(): Promise<void>;
  /** True while a task with this key waits or runs. */
  has(key: string): boolean;
  /** How many tasks wait to start (the running one not counted). */
  waiting(): number;
}

export function createSaveQueue(): SaveQueue {
  let tail: Promise<unknown> = Promise.resolve();
  const waitingByKey = new Map<string, Promise<unknown>>();
  const runningKeys = new Map<string, number>();

  const enqueue = <T>(key: string, task: SaveTask<T>): Promise<T> => {
    const queued = waitingByKey.get(key);
    if (queued) return queued as Promise<T>;

    const run = async (): Promise<T> => {
      // The key leaves the map as the task starts, so a request made during
      // the run queues a further run that sees the newer state.
      waitingByKey.delete(key);
      runningKeys.set(key, (runningKeys.get(key) ?? 0) + 1);
      try {
        return await task();
      } finally {
        const left = runningKeys.get(key)! - 1;
        if (left === 0) runningKeys.delete(key);
        else runningKeys.set(key, left);
      }
    };
    const result = tail.then(run, run);
    // A failure belongs to its own caller; the queue goes on.
    tail = result.catch(() => undefined);
    waitingByKey.set(key, result);
    return result;
  };

  const idle = async (): Promise<void> => {
    let last: Promise<unknown>;
    do {
      last = tail;
      await last;
    } while (last !== tail);
  };

  return {
    enqueue,
    idle,
    has: (key) => waitingByKey.has(key) || runningKeys.has(key),
    waiting: () => waitingByKey.size,
  };
}
