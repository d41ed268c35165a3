import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clampZoom, zoomForKey, zoomForWheel, zoomToSetting } from "./zoom";
import { createZoomBurst } from "./zoom-burst";

describe("clampZoom", () => {
  it.each([
    // one decimal, halves rounded up
    [1.25, 1.3],
    [1.24, 1.2],
    [0.95, 1],
    // binary arithmetic that misses the decimal
    [1.1 - 0.1, 1],
    [0.1 + 0.2 + 1, 1.3],
    [1.2 + 0.1, 1.3],
    // the range
    [0.5, 0.5],
    [0.4, 0.5],
    [0.44, 0.5],
    [2, 2],
    [2.1, 2],
    [10, 2],
    [-3, 0.5],
  ])("%d gives %d", (zoom, expected) => {
    expect(clampZoom(zoom)).toBe(expected);
  });
});

describe("zoomToSetting", () => {
  it.each([
    [1, null],
    [1.5, 1.5],
    [0.5, 0.5],
    [2, 2],
    [clampZoom(1.1 - 0.1), null],
  ])("%d is stored as %s", (zoom, expected) => {
    expect(zoomToSetting(zoom)).toBe(expected);
  });
});

describe("shortcuts", () => {
  const ctrl = { ctrlKey: true, metaKey: false };
  const cmd = { ctrlKey: false, metaKey: true };
  const none = { ctrlKey: false, metaKey: false };

  it.each([
    ["=", ctrl, 1.2, 1.3],
    ["+", cmd, 1, 1.1],
    ["-", ctrl, 1, 0.9],
    ["0", cmd, 1.7, 1],
    ["=", none, 1, null],
    ["a", ctrl, 1, null],
    ["1", ctrl, 1, null],
  ])("key %s %o at %d asks for %s", (key, mods, current, expected) => {
    const asked = zoomForKey({ key, ...mods }, current);
    expect(asked === null ? null : clampZoom(asked)).toBe(expected);
  });

  it.each([
    [-120, ctrl, 1, 1.1],
    [-1, cmd, 1, 1.1],
    [120, ctrl, 1, 0.9],
    // any delta that is not negative zooms out, a horizontal-only scroll included
    [0, ctrl, 1, 0.9],
    [-120, none, 1, null],
  ])("wheel %d %o at %d asks for %s", (deltaY, mods, current, expected) => {
    const asked = zoomForWheel({ deltaY, ...mods }, current);
    expect(asked === null ? null : clampZoom(asked)).toBe(expected);
  });
});

describe("a burst of zoom steps", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const setup = () => {
    const applied: number[] = [];
    const stored: (number | null)[] = [];
    const burst = createZoomBurst({ applyZoom: (f) => applied.push(f), storeZoom: (s) => stored.push(s) });
    return { applied, stored, burst };
  };

  it("scales at every step and stores the last factor once, 300 ms after the last step", () => {
    const { applied, stored, burst } = setup();
    let current = 1;
    for (let i = 0; i < 5; i++) {
      current = burst.step(current + 0.1);
      vi.advanceTimersByTime(200);
    }
    expect(applied).toEqual([1.1, 1.2, 1.3, 1.4, 1.5]);
    expect(stored).toEqual([]);
    vi.advanceTimersByTime(99);
    expect(stored).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(stored).toEqual([1.5]);
    vi.advanceTimersByTime(5000);
    expect(stored).toEqual([1.5]);
  });

  it("stores null for 100 % and the clamped factor at the edge", () => {
    const { stored, burst } = setup();
    burst.step(1.1 - 0.1);
    vi.advanceTimersByTime(300);
    expect(burst.step(0.5 - 0.1)).toBe(0.5);
    vi.advanceTimersByTime(300);
    expect(stored).toEqual([null, 0.5]);
  });

  it("drops a pending store when cancelled", () => {
    const { stored, burst } = setup();
    burst.step(1.3);
    burst.cancel();
    vi.advanceTimersByTime(1000);
    expect(stored).toEqual([]);
  });
});
