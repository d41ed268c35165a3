// The texts the printed documents are made of, as plain functions: titles,
// location lines, the other characters of a scene and the fourth column.

import type { Character, Costume, CostumeAssignment, Scene, SceneWithCharacters, SceneWithCoCharacters, StoryDay } from "../base/api/types";
import type { TextKey } from "../base/i18n/en";
import type { DetailsById, LocationsById } from "./page-model";

export type Translate = (key: TextKey, options?: Record<string, unknown>) => string;

/** The role number padded to two characters, " | " and the name; the name alone without a role number. */
export function characterTitle(character: Pick<Character, "role_number" | "character_name">): string {
  const role = character.role_number ?? "";
  return role === "" ? character.character_name : `${role.padStart(2, "0")} | ${character.character_name}`;
}

/** The names of the scene's location and location detail that are set and known, joined by ", ". */
export function locationLine(scene: Scene, locationsById: LocationsById, detailsById: DetailsById): string {
  const parts: string[] = [];
  const location = scene.location_id !== null ? locationsById.get(scene.location_id) : undefined;
  if (location) parts.push(location.name);
  const detail = scene.location_detail_id !== null ? detailsById.get(scene.location_detail_id) : undefined;
  if (detail) parts.push(detail.name);
  return parts.join(", ");
}

const extraText = (character: Character) => `${character.character_name} ×${character.quantity}`;

/** The other principals by name, then the other characters with their quantities (Guests ×12). */
export function coCharactersText(entry: SceneWithCoCharacters, characterId: number): string {
  return [
    ...entry.co_principals.filter((c) => c.id !== characterId).map((c) => c.character_name),
    ...entry.co_extras.filter((c) => c.id !== characterId).map(extraText),
  ].join(", ");
}

/** The overview's two character lines: the principals, and everybody else with quantities. */
export function overviewCharacterLines(entry: SceneWithCharacters): { principals: string; others: string } {
  const principals = entry.characters.filter((c) => c.character_type === "principal");
  const others = entry.characters.filter((c) => c.character_type !== "principal");
  return {
    principals: principals.map((c) => c.character_name).join(", "),
    others: others.map(extraText).join(", "),
  };
}

export function notesColumnTitle(t: Translate, mode: string): string {
  if (mode === "notes") return t("continuity_col_notes");
  if (mode === "costume") return t("continuity_col_costume");
  return `${t("continuity_col_costume")} / ${t("continuity_col_notes")}`;
}

/** The costume part of the fourth column: the costume's name and the assignment's notes. */
export interface CostumePart {
  name: string;
  notes: string | null;
}

export interface NotesCell {
  costume: CostumePart | null;
  actorNotes: string | null;
}

/**
 * What the fourth column holds for a scene. The costume shows whether or not
 * it is marked for the costume sheet; that mark only decides the costume boxes.
 */
export function notesCellContent(
  mode: string,
  assignment: CostumeAssignment | null,
  costume: Costume | null,
  actorNotes: string | null,
): NotesCell {
  const costumePart = assignment && costume ? { name: costume.name, notes: assignment.notes || null } : null;
  const notes = actorNotes || null;
  if (mode === "notes") return { costume: null, actorNotes: notes };
  if (mode === "costume") return { costume: costumePart, actorNotes: null };
  return { costume: costumePart, actorNotes: notes };
}

/** "Day 3" and, when the day has a title, " — " and the title. */
export function dayLabel(t: Translate, storyDay: StoryDay | null): string {
  if (storyDay === null) return t("scenes_unassigned");
  const base = t("scenes_day_header", { number: storyDay.day_number });
  return storyDay.title ? `${base} — ${storyDay.title}` : base;
}

/** The scene number, with the trimmed episode in front when asked for and present. */
export function printedSceneNumber(scene: Scene, includeEpisode: boolean): string {
  const episode = scene.episode?.trim() ?? "";
  return includeEpisode && episode !== "" ? `${episode} - ${scene.scene_number}` : scene.scene_number;
}

const GERMAN_DATE = new Intl.DateTimeFormat("de-DE");

/** The date of a page header: German numeric form (3.2.2025) whatever the interface language. */
export function headerDate(now: Date = new Date()): string {
  return GERMAN_DATE.format(now);
}
