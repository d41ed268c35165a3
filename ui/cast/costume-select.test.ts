import { describe, expect, it } from "vitest";
import { costumeChoice, NO_COSTUME_VALUE } from "./costume-select";

describe("costumeChoice", () => {
  it.each([
    ["none where nothing is worn sends nothing", NO_COSTUME_VALUE, null, null],
    ["none where a costume is worn removes that costume", NO_COSTUME_VALUE, 4, { action: "remove", costumeId: 4 }],
    ["the costume already worn sends nothing", "4", 4, null],
    ["another costume replaces it", "5", 4, { action: "set", costumeId: 5 }],
    ["a costume where nothing is worn sets it", "5", null, { action: "set", costumeId: 5 }],
  ] as const)("%s", (_what, value, worn, expected) => {
    expect(costumeChoice(value, worn === null ? null : { costume_id: worn })).toEqual(expected);
  });
});
