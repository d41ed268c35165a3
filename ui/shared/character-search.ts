// What the character picker and the character filter show: the pool of
// characters on offer, the search over name, actor and role number, and the
// two groups of the picker's list.

import type { Character, CharacterType } from "../base/api/types";

/** The name with the actor in parentheses when there is one. */
export function characterLabel(character: Pick<Character, "character_name" | "actor_name">): string {
  return character.actor_name ? `${character.character_name} (${character.actor_name})` : character.character_name;
}

export function characterMatches(character: Character, search: string): boolean {
  const needle = search.trim().toLowerCase();
  if (needle === "") return true;
  return [character.character_name, character.actor_name, character.role_number].some((text) =>
    text?.toLowerCase().includes(needle),
  );
}

export function characterPool(
  allCharacters: readonly Character[],
  allowedTypes?: readonly CharacterType[],
): readonly Character[] {
  if (!allowedTypes) return allCharacters;
  const allowed = new Set(allowedTypes);
  return allCharacters.filter((character) => allowed.has(character.character_type));
}

export interface PickerGroups {
  principals: Character[];
  /** Extras, stunts, doubles and stunt doubles. */
  others: Character[];
}

/** The pool's characters not yet chosen that match the search, principals apart from the rest. */
export function pickerGroups(pool: readonly Character[], selectedIds: ReadonlySet<number>, search: string): PickerGroups {
  const groups: PickerGroups = { principals: [], others: [] };
  for (const character of pool) {
    if (selectedIds.has(character.id) || !characterMatches(character, search)) continue;
    (character.character_type === "principal" ? groups.principals : groups.others).push(character);
  }
  return groups;
}
