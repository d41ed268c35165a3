import { useMemo, useState, useSyncExternalStore } from "react";
import { createGridRowStore, type GridRowStore, type GridRowsOptions, type GridRowsSnapshot } from "./grid-rows";

export type GridRows = GridRowsSnapshot & GridRowStore & { store: GridRowStore };

/**
 * The owner's row store, created once from the initial rows and never reset by
 * later props. The operations always work on the latest arrays, so a save that
 * starts later (in the save queue) reads the rows of that moment.
 */
export function useGridRows(options: GridRowsOptions): GridRows {
  const [store] = useState(() => createGridRowStore(options));
  const snapshot = useSyncExternalStore(store.subscribe, store.getSnapshot);
  return useMemo(() => ({ ...store, ...snapshot, store }), [store, snapshot]);
}
