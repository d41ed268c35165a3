import { type RefObject, useLayoutEffect } from "react";

/**
 * A text area that grows to its content while focused and otherwise keeps the
 * row's height (the cell's own styles decide that height).
 */
export function useGrowWhileFocused(ref: RefObject<HTMLTextAreaElement | null>, focused: boolean, value: string) {
  useLayoutEffect(() => {
    const area = ref.current;
    if (!area) return;
    if (!focused) {
      area.style.height = "";
      return;
    }
    area.style.height = "auto";
    area.style.height = `${area.scrollHeight}px`;
  }, [ref, focused, value]);
}
