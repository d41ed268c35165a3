import { describe, expect, it } from "vitest";
import { naturalCompare } from "./natural-compare";

const sign = (n: number) => Math.sign(n);

describe("naturalCompare", () => {
  it.each([
    ["9", "10", -1],
    ["10", "9", 1],
    ["10", "10A", -1],
    ["12", "12A", -1],
    ["A01", "A1", 0],
    ["A2", "A10", -1],
    ["", "", 0],
    ["", "1", -1],
    ["scene 2b", "scene 2a", 1],
    ["1.10", "1.9", 1],
  ])("%j vs %j", (a, b, expected) => {
    expect(sign(naturalCompare(a, b))).toBe(expected);
  });

  it("sorts a mixed list of scene numbers", () => {
    expect(["10A", "2", "10", "1B", "1A", "9"].sort(naturalCompare)).toEqual(["1A", "1B", "2", "9", "10", "10A"]);
  });
});
