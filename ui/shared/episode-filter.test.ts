import { describe, expect, it } from "vitest";
import { makeScene } from "../base/api/test-records";
import type { Scene, SceneWithCharacters, StoryDay, StoryDayOverview } from "../base/api/types";
import {
  collectEpisodes,
  episodeMatches,
  filterOverviewDaysByEpisode,
  filterOverviewScenesByEpisode,
  filterScenesByEpisode,
  toggled,
} from "./episode-filter";

const scene = (id: number, episode: string | null): Scene => makeScene(id, { episode });
const entry = (s: Scene): SceneWithCharacters => ({ scene: s, characters: [] });
const day = (n: number, scenes: Scene[]): StoryDayOverview => ({
  story_day: { id: n, day_number: n, title: null, date: null, notes: null } satisfies StoryDay,
  scenes: scenes.map(entry),
});

describe("collectEpisodes", () => {
  it("trims, drops blanks and duplicates, and orders naturally", () => {
    const scenes = [" 10 ", "2", null, "  ", "2", "1A", "101"].map((e, i) => scene(i, e));
    expect(collectEpisodes(scenes)).toEqual(["1A", "2", "10", "101"]);
  });
});

describe("episodeMatches", () => {
  it.each([
    ["an empty set passes everything", "101", [], true],
    ["a selected episode passes, compared trimmed", " 101 ", ["101"], true],
    ["another episode does not", "102", ["101"], false],
    ["a scene without an episode always passes", null, ["101"], true],
    ["a blank episode always passes", "   ", ["101"], true],
  ] as const)("%s", (_what, episode, selected, expected) => {
    expect(episodeMatches(episode, new Set(selected))).toBe(expected);
  });
});

describe("filtering by episode", () => {
  const a = scene(1, "101");
  const b = scene(2, "102");
  const c = scene(3, null);

  it("returns the list itself for an empty set", () => {
    const list = [a, b];
    expect(filterScenesByEpisode(list, new Set())).toBe(list);
  });

  it("keeps matching scenes and those without an episode, in order", () => {
    expect(filterScenesByEpisode([a, b, c], new Set(["102"]))).toEqual([b, c]);
    expect(filterOverviewScenesByEpisode([a, b, c].map(entry), new Set(["101"])).map((e) => e.scene.id)).toEqual([1, 3]);
  });

  it("drops story days left without scenes and keeps the others with their filtered scenes", () => {
    const days = [day(1, [a]), day(2, [b, c]), day(3, [a, b])];
    const kept = filterOverviewDaysByEpisode(days, new Set(["102"]));
    expect(kept.map((d) => [d.story_day.day_number, d.scenes.map((e) => e.scene.id)])).toEqual([
      [2, [2, 3]],
      [3, [2]],
    ]);
    expect(days[2].scenes).toHaveLength(2);
  });
});

describe("toggled", () => {
  it("adds an absent value and removes a present one, leaving the original alone", () => {
    const start = new Set(["101"]);
    expect([...toggled(start, "102")]).toEqual(["101", "102"]);
    expect([...toggled(start, "101")]).toEqual([]);
    expect([...start]).toEqual(["101"]);
  });
});
