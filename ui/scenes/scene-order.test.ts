import { describe, expect, it } from "vitest";
import { naturalSceneOrder } from "./scene-order";
import { makeScene } from "./test-scenes";

describe("naturalSceneOrder", () => {
  it("orders by episode, scenes without one last, then by scene number in natural order", () => {
    const scenes = [
      makeScene(1, { scene_number: "2", episode: "101" }),
      makeScene(2, { scene_number: "5", episode: null }),
      makeScene(3, { scene_number: "10", episode: "101" }),
      makeScene(4, { scene_number: "1A", episode: "101" }),
      makeScene(5, { scene_number: "3", episode: "  " }),
      makeScene(6, { scene_number: "1", episode: "2" }),
    ];
    expect(naturalSceneOrder(scenes)).toEqual([6, 4, 1, 3, 5, 2]);
  });

  it("keeps the stored order of scenes that compare equal", () => {
    const scenes = [makeScene(9, { scene_number: "4" }), makeScene(3, { scene_number: "04" }), makeScene(5, { scene_number: "4" })];
    expect(naturalSceneOrder(scenes)).toEqual([9, 3, 5]);
  });
});
