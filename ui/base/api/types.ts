// Records as the backend writes them: snake_case keys, optional fields as null,
// ids as numbers. Inputs carry the writable fields; absent and null both mean none.

export type IntExt = "INT" | "EXT" | "INT/EXT";
export type TimeOfDay = "DAY" | "NIGHT" | "MORNING" | "EVENING";
export type Weather = "CLEAR" | "RAIN" | "SNOW" | "WIND";
export type BaselineCondition = "CLEAN" | "DIRTY" | "WET" | "BLOODY" | "DAMAGED";
export type CharacterType = "principal" | "extra" | "stunt" | "double" | "stuntdouble";
export type PrintMode = "notes" | "costume" | "both";

export interface StoryDay {
  id: number;
  day_number: number;
  title: string | null;
  date: string | null;
  notes: string | null;
}

export interface Scene {
  id: number;
  scene_number: string;
  story_day_id: number | null;
  position: number;
  title: string | null;
  synopsis: string | null;
  notes: string | null;
  location_id: number | null;
  location_detail_id: number | null;
  int_ext: IntExt | null;
  time_of_day: TimeOfDay | null;
  weather: Weather | null;
  baseline_condition: BaselineCondition | null;
  page_count: string | null;
  shooting_date: string | null;
  episode: string | null;
  created_at: string;
}

export interface Character {
  id: number;
  role_number: string | null;
  character_name: string;
  actor_name: string | null;
  character_type: CharacterType;
  quantity: number;
  sort_position: number | null;
  notes: string | null;
}

export interface Costume {
  id: number;
  character_id: number;
  name: string;
  description: string | null;
  notes: string | null;
  created_at: string;
}

export interface CostumeAssignment {
  scene_id: number;
  character_id: number;
  costume_id: number;
  notes: string | null;
  show_in_costume_sheet: boolean;
}

export interface CostumeWithCharacter {
  costume: Costume;
  character: Character;
  notes: string | null;
  show_in_costume_sheet: boolean;
}

export interface SceneWithCostumeNotes {
  scene: Scene;
  notes: string | null;
  show_in_costume_sheet: boolean;
}

export interface Location {
  id: number;
  name: string;
  sort_position: number | null;
  notes: string | null;
}

export interface LocationDetail {
  id: number;
  location_id: number;
  name: string;
  sort_position: number | null;
}

export interface ResolvedSceneLocation {
  location_id: number;
  location_detail_id: number | null;
}

export interface SceneWithCharacters {
  scene: Scene;
  characters: Character[];
}

export interface StoryDayOverview {
  story_day: StoryDay;
  scenes: SceneWithCharacters[];
}

export interface ProjectOverview {
  story_days: StoryDayOverview[];
  unassigned_scenes: SceneWithCharacters[];
}

export interface SceneWithCoCharacters {
  scene: Scene;
  actor_notes: string | null;
  co_principals: Character[];
  co_extras: Character[];
}

export interface StoryDayWithScenes {
  story_day: StoryDay;
  scenes: SceneWithCoCharacters[];
}

export interface CharacterContinuity {
  character: Character;
  story_days: StoryDayWithScenes[];
  unassigned_scenes: SceneWithCoCharacters[];
}

export interface ProjectMeta {
  title: string;
  schema_version: string;
}

export interface RecentProject {
  path: string;
  title: string;
  last_opened_at: string;
}

export interface AppSettings {
  last_opened_path: string | null;
  recent_projects: RecentProject[];
  pdf_export_path: string | null;
  ui_zoom: number | null;
}

export interface ProjectSettings {
  hidden_scene_columns: string[];
  split_character_columns: boolean;
  // The backend stores any text here; only the three modes have a meaning.
  continuity_print_mode: PrintMode | (string & {});
  costume_sheet_print_mode: PrintMode | (string & {});
}

export interface StoryDayInput {
  id?: number | null;
  day_number: number;
  title?: string | null;
  date?: string | null;
  notes?: string | null;
}

export interface SceneInput {
  id: number;
  scene_number: string;
  story_day_id?: number | null;
  position?: number | null;
  title?: string | null;
  synopsis?: string | null;
  notes?: string | null;
  location_id?: number | null;
  location_detail_id?: number | null;
  int_ext?: IntExt | null;
  time_of_day?: TimeOfDay | null;
  weather?: Weather | null;
  baseline_condition?: BaselineCondition | null;
  page_count?: string | null;
  shooting_date?: string | null;
  episode?: string | null;
}

/** A new scene's editable fields, as `update_scene` writes them. */
export type NewSceneInput = Omit<SceneInput, "id" | "position">;

/** What a new scene is inserted with, in the insertion's one transaction. */
export interface NewScene {
  input?: NewSceneInput;
  characterIds?: readonly number[];
}

export interface CharacterInput {
  id?: number | null;
  role_number?: string | null;
  character_name: string;
  actor_name?: string | null;
  character_type: CharacterType;
  quantity?: number | null;
  sort_position?: number | null;
  notes?: string | null;
}

export interface CostumeInput {
  id?: number | null;
  character_id: number;
  name: string;
  description?: string | null;
  notes?: string | null;
}

/** The error value of a failed command: a text, or the validation error object. */
export type CommandError = string | { code: string; message: string };
