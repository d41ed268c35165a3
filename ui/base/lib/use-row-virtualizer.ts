import {
  type Key,
  type PartialKeys,
  type ReactVirtualizer,
  type ReactVirtualizerOptions,
  useVirtualizer,
} from "@tanstack/react-virtual";

export type RowVirtualizerOptions<
  TScrollElement extends Element,
  TItemElement extends Element,
  TKey extends Key = Key,
> = PartialKeys<
  ReactVirtualizerOptions<TScrollElement, TItemElement, TKey>,
  "observeElementRect" | "observeElementOffset" | "scrollToFn"
>;

/**
 * TanStack Virtual's `useVirtualizer`, called in one place. The virtualiser is
 * one mutable object whose methods answer differently from render to render,
 * which the hooks lint's compiler check cannot follow; it would skip every
 * component that calls it and leave the rest of that component unchecked.
 * Called through here, only this line goes unchecked.
 */
export function useRowVirtualizer<
  TScrollElement extends Element,
  TItemElement extends Element,
  TKey extends Key = Key,
>(
  options: RowVirtualizerOptions<TScrollElement, TItemElement, TKey>,
): ReactVirtualizer<TScrollElement, TItemElement, TKey> {
  // eslint-disable-next-line react-hooks/incompatible-library -- one mutable instance; callers read it on every render
  return useVirtualizer(options);
}
