// Records for the interface's unit tests: only the fields a test names differ
// from an empty scene or character.

import type { Character, Scene } from "./types";

export const makeScene = (id: number, fields: Partial<Scene> = {}): Scene => ({
  id,
  scene_number: String(id),
  story_day_id: null,
  position: id * 10,
  title: null,
  synopsis: null,
  notes: null,
  location_id: null,
  location_detail_id: null,
  int_ext: null,
  time_of_day: null,
  weather: null,
  baseline_condition: null,
  page_count: null,
  shooting_date: null,
  episode: null,
  created_at: "2026-01-01 00:00:00",
  ...fields,
});

export const makeCharacter = (id: number, fields: Partial<Character> = {}): Character => ({
  id,
  role_number: null,
  character_name: `Character ${id}`,
  actor_name: null,
  character_type: "principal",
  quantity: 1,
  sort_position: null,
  notes: null,
  ...fields,
});

/** A character whose place in the list follows its id. */
export const makeListedCharacter = (id: number, fields: Partial<Character> = {}): Character =>
  makeCharacter(id, { sort_position: id * 10, ...fields });
