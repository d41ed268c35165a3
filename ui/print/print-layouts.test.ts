import { describe, expect, it } from "vitest";
import type { PrintRow } from "./page-model";
import { unbrokenGroups } from "./print-layouts";

// Only the kind matters for the grouping; the label tells the rows apart in the expectation.
const rows = (...kinds: PrintRow["kind"][]) => kinds.map((kind, index) => ({ kind, label: `${kind}#${index}` }) as unknown as PrintRow);
const labels = (groups: PrintRow[][]) => groups.map((group) => group.map((row) => (row as unknown as { label: string }).label));

describe("unbroken row groups of the desktop print", () => {
  it.each([
    ["a header and a costume box go with the scene after them", rows("day-header", "costume-box", "scene", "scene"), [
      ["day-header#0", "costume-box#1", "scene#2"],
      ["scene#3"],
    ]],
    ["a header with no scene after it stays a group of its own", rows("scene", "unassigned-header"), [["scene#0"], ["unassigned-header#1"]]],
    ["no rows, no groups", rows(), []],
  ])("%s", (_case, input, expected) => {
    const groups = unbrokenGroups(input);
    expect(labels(groups)).toEqual(expected);
    expect(groups.flat()).toEqual(input);
  });
});
