// The way a print or an export waits for fresh data (see `settleThenRefresh`).

import { type QueryKey, useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useRef, useState } from "react";
import { settleThenRefresh } from "./pending-writes";

/** A function that settles the pending writes and then refreshes the reads under `keys`. */
export function useSettleThenRefresh(): (keys: readonly QueryKey[]) => Promise<void> {
  const queryClient = useQueryClient();
  return useCallback((keys) => settleThenRefresh(queryClient, keys), [queryClient]);
}

/**
 * False until, once after mounting, the pending writes have settled and the
 * reads under `keys` are fresh: an export mounted with its data ready waits
 * for this before it lays anything out.
 */
export function useSettledReads(keys: readonly QueryKey[]): boolean {
  const settle = useSettleThenRefresh();
  const [settled, setSettled] = useState(false);
  const first = useRef(keys);
  useEffect(() => {
    let live = true;
    // A failed read shows through the read itself; the export does not wait for it twice.
    void settle(first.current)
      .catch(() => undefined)
      .then(() => live && setSettled(true));
    return () => {
      live = false;
    };
  }, [settle]);
  return settled;
}
