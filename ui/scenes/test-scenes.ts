// Small records for the tests of this folder.

import type { Character, Scene } from "../shell/api/types";

export function makeScene(id: number, fields: Partial<Scene> = {}): Scene {
  return {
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
  };
}

export function makeCharacter(id: number, fields: Partial<Character> = {}): Character {
  return {
    id,
    role_number: null,
    character_name: `Character ${id}`,
    actor_name: null,
    character_type: "principal",
    quantity: 1,
    sort_position: id * 10,
    notes: null,
    ...fields,
  };
}
