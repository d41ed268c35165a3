import { describe, expect, it } from "vitest";
import { compareEpisodeAndNumber, sortAllCharacters, sortByRoleNumber, sortSceneEntries } from "./sort";
import { makeCharacter, makeScene } from "./test-records";
import type { Character, CharacterType, Scene } from "./types";

const scene = (id: number, scene_number: string, episode: string | null = null): Scene =>
  makeScene(id, { scene_number, episode });

const character = (
  id: number,
  character_name: string,
  role_number: string | null,
  character_type: CharacterType = "principal",
): Character => makeCharacter(id, { character_name, role_number, character_type });

const ids = (list: { id: number }[]) => list.map((x) => x.id);
const sceneIds = (list: { scene: Scene }[]) => list.map((x) => x.scene.id);

describe("scene order", () => {
  it("puts episodes in natural order, scenes without an episode last, then scene numbers", () => {
    const entries = [
      scene(1, "10", "10"),
      scene(2, "1"),
      scene(3, "10", "2"),
      scene(4, "9", "2"),
      scene(5, "10A", "2"),
      scene(6, "3", "  "),
    ].map((s) => ({ scene: s }));
    expect(sceneIds(sortSceneEntries(entries))).toEqual([4, 3, 5, 1, 2, 6]);
  });

  it("compares episodes 01 and 1 as equal, so the scene number decides", () => {
    expect(compareEpisodeAndNumber("01", "5", "1", "4")).toBeGreaterThan(0);
    expect(compareEpisodeAndNumber("01", "4", "1", "5")).toBeLessThan(0);
  });

  it("trims episodes but not scene numbers", () => {
    expect(compareEpisodeAndNumber(" 2 ", "1", "2", "1")).toBe(0);
    expect(compareEpisodeAndNumber("2", " 1", "2", "1")).not.toBe(0);
  });

  it("keeps the backend's order for equal scenes and leaves the input untouched", () => {
    const entries = [scene(7, "4"), scene(3, "4"), scene(5, "2")].map((s) => ({ scene: s }));
    const sorted = sortSceneEntries(entries);
    expect(sceneIds(sorted)).toEqual([5, 7, 3]);
    expect(sceneIds(entries)).toEqual([7, 3, 5]);
  });
});

describe("character order", () => {
  it("sorts role numbers naturally, characters without one last, ties stable", () => {
    const cast = [
      character(1, "Ann", "10"),
      character(2, "Bea", null),
      character(3, "Cal", " 2 "),
      character(4, "Dan", ""),
      character(5, "Eve", "2"),
    ];
    expect(ids(sortByRoleNumber(cast))).toEqual([3, 5, 1, 2, 4]);
    expect(ids(cast)).toEqual([1, 2, 3, 4, 5]);
  });

  it("puts every principal before every extra, whatever the role numbers", () => {
    const cast = [
      character(1, "Crowd", "1", "extra"),
      character(2, "Hero", "99"),
      character(3, "Double", null, "stuntdouble"),
      character(4, "Faller", "1", "stunt"),
      character(5, "Twin", "1", "double"),
      character(6, "Villain", null),
    ];
    expect(ids(sortAllCharacters(cast))).toEqual([2, 6, 1, 4, 5, 3]);
  });

  it("breaks ties by name, ignoring case and accents", () => {
    const cast = [character(1, "émile", "3"), character(2, "Zoe", "3"), character(3, "Emile", "3"), character(4, "adam", "3")];
    // émile and Emile compare equal, so they keep their input order.
    expect(ids(sortAllCharacters(cast))).toEqual([4, 1, 3, 2]);
  });
});
