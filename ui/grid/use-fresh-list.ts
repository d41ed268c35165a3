import { useEffect, useState } from "react";
import { useStableCallback } from "../base/lib/use-latest";
import { hasPendingListSaves, takeListFailures, takeUnsavedRows, whenListSettled } from "./list-saves";
import type { UnsavedRow } from "./unsaved-rows";

interface RefetchableQuery<T> {
  data: T | undefined;
  isError: boolean;
  refetch(options: { cancelRefetch: boolean }): Promise<unknown>;
}

export interface FreshList<T> {
  /** The list to build a table from; undefined until it is fresh. */
  data: T | undefined;
  isError: boolean;
  /** Failures of saves made by an earlier table of the list after it was gone. */
  failures: string[];
  /** Rows an earlier table of the list could not save. */
  unsaved: UnsavedRow[];
}

/**
 * A cached list, handed out only once the saves of earlier tables of the same
 * list have settled and the list was read after them. Without pending saves
 * the read started by the mount is fresh enough and is joined, not repeated.
 */
export function useFreshList<T>(
  list: string,
  query: RefetchableQuery<T>,
  /** A table takes the rows an earlier table left; a list leaves them for the next table. */
  { takesRows = false } = {},
): FreshList<T> {
  // Read on every render: the query library re-renders the owner of a query
  // result only for the fields that are read, and these are read late.
  const { data, isError } = query;
  const [fresh, setFresh] = useState<{ list: string; failures: string[]; unsaved: UnsavedRow[] } | null>(null);
  const refetch = useStableCallback((cancelRefetch: boolean) => query.refetch({ cancelRefetch }));

  useEffect(() => {
    let live = true;
    void (async () => {
      const pending = hasPendingListSaves(list);
      await whenListSettled(list);
      await refetch(pending);
      // Taken only by the load still wanted, so that a load given up does not swallow them.
      if (live) setFresh({ list, failures: takeListFailures(list), unsaved: takesRows ? takeUnsavedRows(list) : [] });
    })();
    return () => {
      live = false;
    };
  }, [list, refetch, takesRows]);

  if (fresh?.list !== list) return { data: undefined, isError: false, failures: [], unsaved: [] };
  return { data, isError: isError && data === undefined, failures: fresh.failures, unsaved: fresh.unsaved };
}
