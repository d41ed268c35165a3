import { describe, expect, it } from "vitest";
import { characterLabel, characterPool, pickerGroups } from "./character-search";
import { makeListedCharacter as makeCharacter } from "../base/api/test-records";

const anna = makeCharacter(1, { character_name: "Anna", actor_name: "Jo Beck", role_number: "1" });
const ben = makeCharacter(2, { character_name: "Ben", role_number: "12" });
const crowd = makeCharacter(3, { character_name: "Crowd", character_type: "extra", quantity: 12 });
const stunt = makeCharacter(4, { character_name: "Fall guy", actor_name: "Annabel", character_type: "stunt" });
const cast = [anna, ben, crowd, stunt];
const ids = (list: { id: number }[]) => list.map((c) => c.id);

describe("characterLabel", () => {
  it("adds the actor in parentheses when there is one", () => {
    expect(characterLabel(anna)).toBe("Anna (Jo Beck)");
    expect(characterLabel(ben)).toBe("Ben");
  });
});

describe("pickerGroups", () => {
  it.each([
    ["an empty search offers everyone not chosen", "", [2], [[1], [3, 4]]],
    ["the name, without case", "ANN", [], [[1], [4]]],
    ["the actor", "beck", [], [[1], []]],
    ["the role number", "12", [], [[2], []]],
    ["nothing matches", "zzz", [], [[], []]],
    ["a search of blanks is no search", "  ", [1, 2, 3, 4], [[], []]],
  ] as const)("%s", (_what, search, selected, [principals, others]) => {
    const groups = pickerGroups(cast, new Set(selected), search);
    expect([ids(groups.principals), ids(groups.others)]).toEqual([principals, others]);
  });
});

describe("characterPool", () => {
  it("keeps only the allowed types, or everyone without a restriction", () => {
    expect(ids([...characterPool(cast, ["extra", "stunt"])])).toEqual([3, 4]);
    expect(characterPool(cast)).toBe(cast);
  });
});
