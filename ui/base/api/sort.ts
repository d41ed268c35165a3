// Display order of scene and character lists. The backend orders by stored
// position and by raw text; the interface re-sorts so that "10" follows "9".

import { naturalCompare } from "../lib/natural-compare";
import type { Character, CharacterType, Scene } from "./types";

export const CHARACTER_TYPE_ORDER: Record<CharacterType, number> = {
  principal: 1,
  extra: 2,
  stunt: 3,
  double: 4,
  stuntdouble: 5,
};

/** Scenes without an episode go last; then episodes and scene numbers in natural order. */
export function compareEpisodeAndNumber(
  episodeA: string | null | undefined,
  numberA: string,
  episodeB: string | null | undefined,
  numberB: string,
): number {
  const a = (episodeA ?? "").trim();
  const b = (episodeB ?? "").trim();
  if (a !== b) {
    if (a === "") return 1;
    if (b === "") return -1;
    const byEpisode = naturalCompare(a, b);
    if (byEpisode !== 0) return byEpisode;
  }
  return naturalCompare(numberA, numberB);
}

export function compareScenes(a: Scene, b: Scene): number {
  return compareEpisodeAndNumber(a.episode, a.scene_number, b.episode, b.scene_number);
}

/** A sorted copy; Array.prototype.sort is stable, so ties keep the backend's order. */
export function sortSceneEntries<E extends { scene: Scene }>(entries: readonly E[]): E[] {
  return [...entries].sort((a, b) => compareScenes(a.scene, b.scene));
}

/** Characters without a role number go last. */
export function compareRoleNumbers(a: Character, b: Character): number {
  const roleA = (a.role_number ?? "").trim();
  const roleB = (b.role_number ?? "").trim();
  if (roleA === "" || roleB === "") {
    if (roleA === roleB) return 0;
    return roleA === "" ? 1 : -1;
  }
  return naturalCompare(roleA, roleB);
}

export function sortByRoleNumber(characters: readonly Character[]): Character[] {
  return [...characters].sort(compareRoleNumbers);
}

const byNameIgnoringCaseAndAccents = new Intl.Collator(undefined, { sensitivity: "base" });

/** Cast order: type, then role number, then name. */
export function sortAllCharacters(characters: readonly Character[]): Character[] {
  return [...characters].sort(
    (a, b) =>
      CHARACTER_TYPE_ORDER[a.character_type] - CHARACTER_TYPE_ORDER[b.character_type] ||
      compareRoleNumbers(a, b) ||
      byNameIgnoringCaseAndAccents.compare(a.character_name, b.character_name),
  );
}
