import { useVirtualizer } from "@tanstack/react-virtual";

/**
 * TanStack Virtual's `useVirtualizer`, called in one place. Its instance keeps
 * mutable state and returns new functions as it measures, which the hooks
 * lint's compiler check cannot follow; it would skip every component that
 * calls it and leave the rest of that component unchecked. Through this hook
 * only this line is skipped.
 */
export function useVirtualRows<TScroll extends Element, TItem extends Element>(
  options: Parameters<typeof useVirtualizer<TScroll, TItem>>[0],
) {
  // eslint-disable-next-line react-hooks/incompatible-library -- the reason is above; callers re-render on its changes
  return useVirtualizer<TScroll, TItem>(options);
}
