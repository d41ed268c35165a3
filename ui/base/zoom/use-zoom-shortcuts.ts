// Ctrl or Cmd with + / = / - / 0 and with the wheel, for the whole life of the
// window and in every phase, the loading screen included.

import { useEffect, useRef } from "react";
import { useAppSettings } from "../api/read-hooks";
import { shell } from "../api/shell";
import { useSetUiZoom } from "../api/write-hooks";
import { useLatest } from "../lib/use-latest";
import { settingToZoom, zoomForKey, zoomForWheel } from "./zoom";
import { createZoomBurst } from "./zoom-burst";

/** Scales the web view; a failure of the host leaves the view as it was and is not reported. */
export function applyWebViewZoom(factor: number): Promise<void> {
  return shell()
    .setZoom(factor)
    .catch(() => undefined);
}

export function useZoomShortcuts() {
  const { data: settings } = useAppSettings();
  const { mutate: storeZoom } = useSetUiZoom();
  const current = useRef(1);
  const store = useLatest(storeZoom);

  // Follows the cached value only when it changes, so that a refetch during a
  // burst (the view is ahead of the store then) does not pull the factor back.
  // While the cache is empty (after a project was closed) the last value holds.
  const cached = settings ? settingToZoom(settings.ui_zoom) : undefined;
  useEffect(() => {
    if (cached !== undefined) current.current = cached;
  }, [cached]);

  useEffect(() => {
    const burst = createZoomBurst({
      applyZoom: (factor) => void applyWebViewZoom(factor),
      storeZoom: (setting) => store.current(setting),
    });
    const onKeyDown = (event: KeyboardEvent) => {
      const asked = zoomForKey(event, current.current);
      if (asked === null) return;
      event.preventDefault();
      current.current = burst.step(asked);
    };
    const onWheel = (event: WheelEvent) => {
      const asked = zoomForWheel(event, current.current);
      if (asked === null) return;
      event.preventDefault();
      current.current = burst.step(asked);
    };
    window.addEventListener("keydown", onKeyDown);
    window.addEventListener("wheel", onWheel, { passive: false });
    return () => {
      window.removeEventListener("keydown", onKeyDown);
      window.removeEventListener("wheel", onWheel);
      burst.cancel();
    };
  }, [store]);
}
