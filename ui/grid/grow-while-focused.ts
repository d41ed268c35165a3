import { type RefObject, useLayoutEffect, useRef } from "react";

/**
 * A text area that grows to its content while focused and otherwise keeps the
 * row's height (the cell's own styles decide that height).
 *
 * Typing only measures: the area is set to its full height when its text runs
 * past it, and shrunk (height "auto" and back, which lays out the whole table
 * twice) only when text was removed or the focus arrives.
 */
export function useGrowWhileFocused(ref: RefObject<HTMLTextAreaElement | null>, focused: boolean, value: string) {
  const measured = useRef<{ focused: boolean; length: number } | null>(null);
  useLayoutEffect(() => {
    const area = ref.current;
    if (!area) return;
    const last = measured.current;
    measured.current = { focused, length: value.length };
    if (!focused) {
      area.style.height = "";
      return;
    }
    if (last?.focused && value.length >= last.length) {
      if (area.scrollHeight > area.clientHeight) area.style.height = `${area.scrollHeight}px`;
      return;
    }
    area.style.height = "auto";
    area.style.height = `${area.scrollHeight}px`;
  }, [ref, focused, value]);
}
