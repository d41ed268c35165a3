import { describe, expect, it } from "vitest";
import { groupScenesByPlace, sceneNumbersText } from "./locations";
import { makeScene } from "./test-scenes";

describe("groupScenesByPlace", () => {
  const scenes = [
    makeScene(1, { scene_number: "1", location_id: 10 }),
    makeScene(2, { scene_number: "2A", location_id: 10, location_detail_id: 100 }),
    makeScene(3, { scene_number: "3" }),
    makeScene(4, { scene_number: "5", location_id: 10 }),
    makeScene(5, { scene_number: "7", location_id: 20, location_detail_id: 200 }),
  ];
  const groups = groupScenesByPlace(scenes);
  const numbers = (list: { scene_number: string }[] | undefined) => list?.map((s) => s.scene_number);

  it("lists a location's scenes without a detail apart from those of each detail", () => {
    expect(numbers(groups.withoutDetail.get(10))).toEqual(["1", "5"]);
    expect(numbers(groups.byDetail.get(100))).toEqual(["2A"]);
    expect(groups.withoutDetail.get(20)).toBeUndefined();
  });

  it("counts every scene of a location for its delete warning, in the list's order", () => {
    expect(sceneNumbersText(groups.byLocation.get(10)!)).toBe("1, 2A, 5");
    expect(groups.byLocation.get(30)).toBeUndefined();
  });
});
