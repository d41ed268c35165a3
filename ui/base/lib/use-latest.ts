import { useCallback, useLayoutEffect, useRef } from "react";

/**
 * A ref that holds the latest render's value, for event handlers, effects and
 * stable callbacks that must see current props without re-running when they
 * change. It is written in a layout effect, so it is current before the
 * browser hands the page its next event; render never reads it.
 */
export function useLatest<T>(value: T): { readonly current: T } {
  const ref = useRef(value);
  useLayoutEffect(() => {
    ref.current = value;
  });
  return ref;
}

/**
 * A function whose identity never changes but that always runs the latest
 * render's `fn`, for handing callbacks to memoised children and effects
 * without re-running them on every render.
 */
export function useStableCallback<Args extends unknown[], Result>(
  fn: (...args: Args) => Result,
): (...args: Args) => Result {
  const latest = useLatest(fn);
  return useCallback((...args: Args) => latest.current(...args), [latest]);
}
