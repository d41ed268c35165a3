// The episode filter shared by the scenes, overview and continuity screens and
// the bulk export: a set of episode texts. A scene without an episode belongs
// to every episode, so it stays visible under any filter.

import type {
  Scene,
  SceneWithCharacters,
  SceneWithCoCharacters,
  StoryDayOverview,
  StoryDayWithScenes,
} from "../base/api/types";
import { naturalCompare } from "../base/lib/natural-compare";

export type EpisodeSet = ReadonlySet<string>;

/** The distinct trimmed episodes, blank ones left out, in natural order. */
export function collectEpisodes(scenes: readonly Pick<Scene, "episode">[]): string[] {
  const episodes = new Set<string>();
  for (const scene of scenes) {
    const episode = scene.episode?.trim();
    if (episode) episodes.add(episode);
  }
  return [...episodes].sort(naturalCompare);
}

export function episodeMatches(episode: string | null, selected: EpisodeSet): boolean {
  if (selected.size === 0) return true;
  const trimmed = episode?.trim() ?? "";
  return trimmed === "" || selected.has(trimmed);
}

export function filterScenesByEpisode<S extends Pick<Scene, "episode">>(scenes: readonly S[], selected: EpisodeSet): readonly S[] {
  return selected.size === 0 ? scenes : scenes.filter((scene) => episodeMatches(scene.episode, selected));
}

function filterEntries<E extends { scene: Scene }>(entries: readonly E[], selected: EpisodeSet): readonly E[] {
  return selected.size === 0 ? entries : entries.filter((entry) => episodeMatches(entry.scene.episode, selected));
}

function filterDays<D extends { scenes: readonly { scene: Scene }[] }>(days: readonly D[], selected: EpisodeSet): readonly D[] {
  if (selected.size === 0) return days;
  const kept: D[] = [];
  for (const day of days) {
    const scenes = filterEntries(day.scenes, selected);
    if (scenes.length > 0) kept.push({ ...day, scenes });
  }
  return kept;
}

export const filterOverviewScenesByEpisode: (
  entries: readonly SceneWithCharacters[],
  selected: EpisodeSet,
) => readonly SceneWithCharacters[] = filterEntries;

export const filterContinuityScenesByEpisode: (
  entries: readonly SceneWithCoCharacters[],
  selected: EpisodeSet,
) => readonly SceneWithCoCharacters[] = filterEntries;

export const filterOverviewDaysByEpisode: (
  days: readonly StoryDayOverview[],
  selected: EpisodeSet,
) => readonly StoryDayOverview[] = filterDays;

export const filterContinuityDaysByEpisode: (
  days: readonly StoryDayWithScenes[],
  selected: EpisodeSet,
) => readonly StoryDayWithScenes[] = filterDays;

/** The set with `value` added when absent and removed when present. */
export function toggled<T>(set: ReadonlySet<T>, value: T): Set<T> {
  const next = new Set(set);
  if (!next.delete(value)) next.add(value);
  return next;
}
