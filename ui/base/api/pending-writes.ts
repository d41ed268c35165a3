// Writes the interface holds or has started and must finish before the
// project goes away: a cell still being edited, rows waiting in a save queue,
// a command on its way. Whoever holds such writes registers a flush; closing
// the project or the window awaits every flush, then every write in flight,
// and learns how many table rows could not be saved (the user is asked before
// they are dropped). Leaving the page cannot wait: it starts every flush and
// asks the browser to keep the user on the page while anything is pending.
// Prints and exports wait like a close before they lay a document out.

import type { QueryClient, QueryKey } from "@tanstack/react-query";

/** Sends what its holder has not sent yet; resolves, once written, with the rows it could not save. */
export type Flush = () => Promise<number | void>;

export interface InFlight {
  /** How many writes have been sent and not yet answered. */
  count(): number;
  /** Calls back whenever that count may have changed; returns the unsubscribe. */
  subscribe(onChange: () => void): () => void;
}

export interface FlushOptions {
  /** Whether anything is held, queued or unsaved, known at once. */
  pending?(): boolean;
  /** The project closes for good after this flush: its holder writes nothing more. */
  closing?(): void;
}

type Holder = FlushOptions & { flush: Flush };
const holders = new Set<Holder>();

/** Registers a flush until the returned function is called. */
export function registerFlush(flush: Flush, options: FlushOptions = {}): () => void {
  const holder = { ...options, flush };
  holders.add(holder);
  return () => {
    holders.delete(holder);
  };
}

/** The user chose to close: what was held and could not be saved is dropped. */
export function closingForGood(): void {
  for (const holder of [...holders]) holder.closing?.();
}

/** Resolves once no write is in flight. */
export function whenIdle(inFlight: InFlight): Promise<void> {
  return new Promise((resolve) => {
    if (inFlight.count() === 0) return resolve();
    const stop = inFlight.subscribe(() => {
      if (inFlight.count() !== 0) return;
      stop();
      resolve();
    });
  });
}

/**
 * Runs every registered flush, then waits until no write is in flight. A flush
 * commits what its holder has not sent yet and resolves when its queue is idle;
 * one that fails does not stop the others (its holder shows its own error).
 * Holders that registered meanwhile are flushed in turn: a table that went
 * while its last saves were failing hands its rows to a holder of their own
 * only once those saves are answered. Resolves with how many rows the holders
 * could not save.
 */
export async function settlePendingWrites(inFlight: InFlight): Promise<{ unsaved: number }> {
  const flushed = new Set<Holder>();
  let unsaved = 0;
  for (;;) {
    const fresh = [...holders].filter((holder) => !flushed.has(holder));
    if (fresh.length === 0) {
      // Writes that no holder answers for (a form's save, a rename) are waited for as well.
      await whenIdle(inFlight);
      if ([...holders].every((holder) => flushed.has(holder))) return { unsaved };
      continue;
    }
    for (const holder of fresh) flushed.add(holder);
    const results = await Promise.allSettled(fresh.map(({ flush }) => flush()));
    await whenIdle(inFlight);
    for (const result of results) if (result.status === "fulfilled") unsaved += result.value ?? 0;
  }
}

/**
 * The page is being left (a reload, the tab closed): it cannot wait, so every
 * flush is started and whatever they send goes out as far as it gets. True
 * while anything is still held, queued, unsaved or in flight: the browser
 * should then ask the user to stay.
 */
export function startLeaving(inFlight: InFlight): boolean {
  for (const { flush } of [...holders]) flush().catch(() => undefined);
  return inFlight.count() > 0 || [...holders].some((holder) => holder.pending?.() ?? false);
}

/** The mutation count of a TanStack query client, as the writes in flight. */
export function mutationsInFlight(queryClient: {
  isMutating(): number;
  getMutationCache(): { subscribe(listener: () => void): () => void };
}): InFlight {
  return {
    count: () => queryClient.isMutating(),
    subscribe: (onChange) => queryClient.getMutationCache().subscribe(onChange),
  };
}

/**
 * What a print or an export waits for before it lays its document out: the
 * screens' held edits and every write in flight (a note typed a moment ago),
 * then fresh reads under `keys`. When writes were under way, those reads are
 * read again once they have landed (a read answered meanwhile may predate
 * them); otherwise only the reads a write marked stale, and a read already in
 * flight is joined: with nothing pending this costs no round trip.
 */
export async function settleThenRefresh(queryClient: QueryClient, keys: readonly QueryKey[]): Promise<void> {
  // Writes under way now, or started by a flush of held edits.
  let again = queryClient.isMutating() > 0;
  const stop = queryClient.getMutationCache().subscribe((event) => {
    if (event.type === "added") again = true;
  });
  try {
    await settlePendingWrites(mutationsInFlight(queryClient));
  } finally {
    stop();
  }
  await Promise.all(
    keys.map((queryKey) =>
      again
        ? queryClient.refetchQueries({ queryKey }, { cancelRefetch: true })
        : queryClient.refetchQueries(
            { queryKey, predicate: (query) => query.state.isInvalidated || query.state.fetchStatus === "fetching" },
            { cancelRefetch: false },
          ),
    ),
  );
}
