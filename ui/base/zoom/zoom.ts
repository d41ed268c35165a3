// The interface zoom factor: its range, its rounding and its stored form.

export const ZOOM_MIN = 0.5;
export const ZOOM_MAX = 2;
export const ZOOM_STEP = 0.1;
export const ZOOM_SAVE_DELAY_MS = 300;

/**
 * Rounds to one decimal before clamping, so that 1.1 - 0.1 lands on exactly 1
 * and the stored form of 100 % stays null.
 */
export function clampZoom(zoom: number): number {
  const rounded = Math.round(zoom * 10) / 10;
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, rounded));
}

/** The stored form: null for 100 %, the factor otherwise. */
export function zoomToSetting(zoom: number): number | null {
  return zoom === 1 ? null : zoom;
}

/** The factor a stored value stands for. */
export function settingToZoom(uiZoom: number | null | undefined): number {
  return uiZoom ?? 1;
}

export interface ZoomKey {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
}

/** The unclamped factor a key press asks for, or null when the key is not a zoom key. */
export function zoomForKey(event: ZoomKey, current: number): number | null {
  if (!event.ctrlKey && !event.metaKey) return null;
  switch (event.key) {
    case "=":
    case "+":
      return current + ZOOM_STEP;
    case "-":
      return current - ZOOM_STEP;
    case "0":
      return 1;
    default:
      return null;
  }
}

export interface ZoomWheel {
  deltaY: number;
  ctrlKey: boolean;
  metaKey: boolean;
}

/** The unclamped factor a wheel step asks for, or null without Ctrl or Cmd. */
export function zoomForWheel(event: ZoomWheel, current: number): number | null {
  if (!event.ctrlKey && !event.metaKey) return null;
  return event.deltaY < 0 ? current + ZOOM_STEP : current - ZOOM_STEP;
}
