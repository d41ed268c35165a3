import { describe, expect, it } from "vitest";
import { cutsBetween, PART_CONTINUED_HEIGHT, PART_EDGE_HEIGHT, splitRow } from "./row-parts";

describe("cutsBetween", () => {
  it("cuts only where no line of another cell is crossed", () => {
    // The synopsis runs in lines of 13 px with 2 px between; the notes beside it are set lower.
    const synopsis = [
      { top: 6, bottom: 19 },
      { top: 21, bottom: 34 },
      { top: 36, bottom: 49 },
    ];
    const notes = [
      { top: 6, bottom: 19 },
      { top: 27, bottom: 40 },
    ];
    // Halfway between a line and the next; after the last line, at its end.
    expect(cutsBetween([...synopsis, ...notes])).toEqual([20, 49]);
  });
});

describe("splitRow", () => {
  const every20 = Array.from({ length: 12 }, (_, k) => 20 * (k + 1));

  it.each([
    ["begins in the room left and fills each page up to its last whole line", 250, every20, 90, [[0, 80], [80, 160], [160, 240], [240, 250]]],
    ["a first room too small for a line leaves the first part a cut at its room", 250, every20, 15, [[0, 13], [13, 80], [80, 160], [160, 240], [240, 250]]],
    ["without any line end the parts are cut at their rooms", 150, [], 100, [[0, 98], [98, 150]]],
  ])("%s", (_what, height, cuts, firstRoom, expected) => {
    const parts = splitRow(height, cuts, firstRoom, 100);
    expect(parts.map((p) => [p.top, p.bottom])).toEqual(expected);
    // Each part with its marks fits its room.
    parts.forEach((part, k) => {
      const marks = (k > 0 ? PART_CONTINUED_HEIGHT : 0) + (k < parts.length - 1 ? PART_EDGE_HEIGHT : 0);
      expect(part.bottom - part.top + marks).toBeLessThanOrEqual(k === 0 ? firstRoom : 100);
    });
  });
});
