import { describe, expect, it } from "vitest";
import { baseWidths, displayWidths, headerFit, minTableWidth, parseCssLength } from "./column-widths";

describe("parseCssLength", () => {
  it.each([
    ["12rem", 192],
    ["3.5rem", 56],
    [" 56PX ", 56],
    ["100", 100],
    ["12.6", 13],
    ["auto", 0],
    ["10em", 0],
    ["", 0],
    [undefined, 0],
  ])("%j is %d px", (text, px) => {
    expect(parseCssLength(text)).toBe(px);
  });
});

describe("header fit", () => {
  it('fits "Scene #" of 51.2 px at 74 px, and at 92 px while sorted', () => {
    expect(headerFit(51.2, false)).toBe(74);
    expect(headerFit(51.2, true)).toBe(92);
  });

  it("is 0 without a canvas to measure on", () => {
    expect(headerFit(null, true)).toBe(0);
  });
});

describe("base widths", () => {
  const fits = [74, 74, 200, 90, 90];
  it("takes the larger of width and fit, except for collapsed and content-sized columns; none for hidden", () => {
    const base = baseWidths(["56px", "100px", "6rem", "12px", "4rem"], fits, 6, {
      hidden: new Set([1]),
      collapsed: new Set([3]),
      contentSized: new Set([4]),
    });
    expect(base).toEqual([74, null, 200, 12, 64, null]);
    expect(minTableWidth(base)).toBe(16 + 74 + 200 + 12 + 64);
  });

  it("leaves a collapsed column without given width to the table layout", () => {
    expect(baseWidths([undefined], [80], 1, { collapsed: new Set([0]) })).toEqual([null]);
  });
});

describe("sharing the spare width", () => {
  it.each([
    ["proportionally", [100, 300], 500, {}, [125, 375]],
    ["leaving fixed, collapsed and width-less columns out", [50, 100, 12, null, 100], 362, { fixed: [0], collapsed: [2] }, [50, 150, 12, null, 150]],
    ["not at all without spare width", [100, 300], 400, {}, [100, 300]],
    ["not at all when the table is wider than the room", [100, 300], 250, {}, [100, 300]],
    ["not at all when no column may stretch", [100, 300], 600, { fixed: [0, 1] }, [100, 300]],
  ] as const)("%s", (_name, base, available, sets, expected) => {
    const widths = displayWidths(base, available, {
      fixed: new Set((sets as { fixed?: number[] }).fixed),
      collapsed: new Set((sets as { collapsed?: number[] }).collapsed),
    });
    expect(widths).toEqual(expected);
  });

  it("gives 33, 33 and 34 of 100 spare px to three equal columns", () => {
    const widths = displayWidths([100, 100, 100], 400, {});
    expect(widths.map((width, col) => width! - [100, 100, 100][col])).toEqual([33, 33, 34]);
  });
});
