import { describe, expect, it } from "vitest";
import { incrementTrailingNumber } from "./increment-trailing-number";

describe("incrementTrailingNumber", () => {
  it.each([
    ["12", "13"],
    ["A1", "A2"],
    ["009", "010"],
    ["99", "100"],
    ["A09", "A10"],
    ["  7  ", "8"],
    ["Scene 2b4", "Scene 2b5"],
    // far beyond a double's exact range, the padding and every digit survive
    ["00000000000000000009999", "00000000000000000010000"],
    ["1A", undefined],
    ["", undefined],
    ["   ", undefined],
    ["A", undefined],
  ])("%j gives %j", (text, expected) => {
    expect(incrementTrailingNumber(text)).toBe(expected);
  });
});
