import { type RefObject, useEffect } from "react";

// Popovers, select lists and dialogs render in portals outside the guarded
// element; a press inside one of them still belongs to the guarded form.
const OWNED_LAYERS =
  '[data-radix-popper-content-wrapper], [role="listbox"], [role="dialog"], [data-radix-dismissable-layer]';

export function useClickOutside(ref: RefObject<Element | null>, handler: (event: PointerEvent) => void): void {
  useEffect(() => {
    const listener = (event: PointerEvent) => {
      const target = event.target;
      const element = target instanceof Element ? target : target instanceof Node ? target.parentElement : null;
      if (element && (ref.current?.contains(element) || element.closest(OWNED_LAYERS))) return;
      handler(event);
    };
    // Capture phase: a child that stops propagation must not hide the press.
    document.addEventListener("pointerdown", listener, true);
    return () => document.removeEventListener("pointerdown", listener, true);
  }, [ref, handler]);
}
