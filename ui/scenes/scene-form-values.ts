// The scene edit form works on strings only: every field as typed, every
// select as its value (NONE_SELECT_VALUE for none), the location and detail as
// names. These functions turn a scene into such values and back.

import type {
  BaselineCondition,
  IntExt,
  Location,
  LocationDetail,
  NewSceneInput,
  Scene,
  SceneInput,
  TimeOfDay,
  Weather,
} from "../base/api/types";
import { NONE_SELECT_VALUE } from "../shared/scene-enums";
import { EMPTY_SCENE } from "./empty-scene";

export interface SceneFormValues {
  scene_number: string;
  episode: string;
  title: string;
  page_count: string;
  shooting_date: string;
  synopsis: string;
  notes: string;
  int_ext: string;
  time_of_day: string;
  weather: string;
  baseline_condition: string;
  story_day_id: string;
  location_name: string;
  location_detail_name: string;
}

export interface SceneLocationIds {
  location_id: number | null;
  location_detail_id: number | null;
}

export function sceneToFormValues(
  scene: Scene,
  locations: readonly Location[],
  details: readonly LocationDetail[],
): SceneFormValues {
  const select = (value: string | null) => value || NONE_SELECT_VALUE;
  return {
    scene_number: scene.scene_number,
    episode: scene.episode ?? "",
    title: scene.title ?? "",
    page_count: scene.page_count ?? "",
    shooting_date: scene.shooting_date ?? "",
    synopsis: scene.synopsis ?? "",
    notes: scene.notes ?? "",
    int_ext: select(scene.int_ext),
    time_of_day: select(scene.time_of_day),
    weather: select(scene.weather),
    baseline_condition: select(scene.baseline_condition),
    story_day_id: scene.story_day_id === null ? NONE_SELECT_VALUE : String(scene.story_day_id),
    location_name: locations.find((location) => location.id === scene.location_id)?.name ?? "",
    location_detail_name: details.find((detail) => detail.id === scene.location_detail_id)?.name ?? "",
  };
}

/** The values a form for a scene not stored yet opens with: those of an empty scene. */
export const NEW_SCENE_FORM_VALUES: Readonly<SceneFormValues> = sceneToFormValues(EMPTY_SCENE, [], []);

/** The names to resolve into ids, or null when the scene is to have no location. */
export function locationToResolve(values: SceneFormValues): { name: string; detailName: string | null } | null {
  const name = values.location_name.trim();
  if (name === "") return null;
  return { name, detailName: values.location_detail_name.trim() || null };
}

export function formValuesToSceneInput(id: number, values: SceneFormValues, ids: SceneLocationIds): SceneInput {
  return { id, ...formValuesToNewSceneInput(values, ids) };
}

/** The fields of a scene not stored yet, as its insertion writes them. */
export function formValuesToNewSceneInput(values: SceneFormValues, ids: SceneLocationIds): NewSceneInput {
  const text = (value: string) => value.trim() || null;
  const choice = <T extends string>(value: string) => (value === NONE_SELECT_VALUE || value === "" ? null : (value as T));
  return {
    // as typed: the scene number is the user's own text
    scene_number: values.scene_number,
    story_day_id: values.story_day_id === NONE_SELECT_VALUE ? null : Number(values.story_day_id),
    episode: text(values.episode),
    title: text(values.title),
    synopsis: text(values.synopsis),
    notes: text(values.notes),
    page_count: text(values.page_count),
    shooting_date: text(values.shooting_date),
    location_id: ids.location_id,
    location_detail_id: ids.location_detail_id,
    int_ext: choice<IntExt>(values.int_ext),
    time_of_day: choice<TimeOfDay>(values.time_of_day),
    weather: choice<Weather>(values.weather),
    baseline_condition: choice<BaselineCondition>(values.baseline_condition),
  };
}

export function formValuesDiffer(a: SceneFormValues, b: SceneFormValues): boolean {
  return (Object.keys(a) as (keyof SceneFormValues)[]).some((key) => a[key] !== b[key]);
}

const sameName = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

/** The names of the details of the location named like `locationText` (trimmed, without case). */
export function detailNamesFor(
  locationText: string,
  locations: readonly Location[],
  details: readonly LocationDetail[],
): string[] {
  if (locationText.trim() === "") return [];
  const location = locations.find((candidate) => sameName(candidate.name, locationText));
  if (!location) return [];
  return details.filter((detail) => detail.location_id === location.id).map((detail) => detail.name);
}
