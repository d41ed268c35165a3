import { describe, expect, it } from "vitest";
import { overviewSceneLabel, splitPrincipals } from "./overview";
import { makeCharacter } from "./test-scenes";

describe("overviewSceneLabel", () => {
  it.each([
    ["101", "12", "101 - 12"],
    [" 101 ", "12", "101 - 12"],
    [null, "12", "12"],
    ["  ", "12", "12"],
  ])("episode %j, scene %j reads %j", (episode, scene_number, expected) => {
    expect(overviewSceneLabel({ episode, scene_number })).toBe(expected);
  });
});

describe("splitPrincipals", () => {
  it("puts principals apart from extras, stunts and doubles, keeping the order received", () => {
    const cast = [
      makeCharacter(1),
      makeCharacter(2, { character_type: "extra" }),
      makeCharacter(3),
      makeCharacter(4, { character_type: "stuntdouble" }),
    ];
    const { principals, others } = splitPrincipals(cast);
    expect(principals.map((c) => c.id)).toEqual([1, 3]);
    expect(others.map((c) => c.id)).toEqual([2, 4]);
  });
});
