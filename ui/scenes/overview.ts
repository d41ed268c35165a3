// The overview screen's scene label and character groups.

import type { Character, Scene } from "../base/api/types";

/** "101 - 12" for a scene of episode 101, "12" for one without an episode. */
export function overviewSceneLabel(scene: Pick<Scene, "episode" | "scene_number">): string {
  const episode = scene.episode?.trim();
  return episode ? `${episode} - ${scene.scene_number}` : scene.scene_number;
}

/** Principals first, then everyone else, each in the order received. */
export function splitPrincipals(characters: readonly Character[]): { principals: Character[]; others: Character[] } {
  const principals: Character[] = [];
  const others: Character[] = [];
  for (const character of characters) (character.character_type === "principal" ? principals : others).push(character);
  return { principals, others };
}
