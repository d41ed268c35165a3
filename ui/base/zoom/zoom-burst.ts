// A burst of zoom shortcuts scales the view at every step but stores only its
// last factor, once the user has paused for the save delay.

import { clampZoom, ZOOM_SAVE_DELAY_MS, zoomToSetting } from "./zoom";

export interface ZoomBurstHost {
  /** Scales the view at once; its result is not awaited. */
  applyZoom(factor: number): void;
  storeZoom(setting: number | null): void;
}

export interface ZoomBurst {
  /** Clamps the asked factor, applies it and restarts the store timer; returns the factor applied. */
  step(asked: number): number;
  /** Drops a store that has not run yet. */
  cancel(): void;
}

export function createZoomBurst(host: ZoomBurstHost, delayMs = ZOOM_SAVE_DELAY_MS): ZoomBurst {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const cancel = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
  };
  return {
    step(asked) {
      const factor = clampZoom(asked);
      host.applyZoom(factor);
      cancel();
      timer = setTimeout(() => {
        timer = undefined;
        host.storeZoom(zoomToSetting(factor));
      }, delayMs);
      return factor;
    },
    cancel,
  };
}
