// What saving one row of the scene table writes, as plain functions: the
// story-day number, which of the row's cells differ from the text it was last
// saved with (only those are written; the scene's other values stay as
// stored), the input built over the stored scene, the story-day map and the
// cache of resolved locations.

import type {
  IntExt,
  NewSceneInput,
  ResolvedSceneLocation,
  Scene,
  SceneInput,
  StoryDay,
  StoryDayInput,
  TimeOfDay,
} from "../base/api/types";
import { EMPTY_SCENE } from "./empty-scene";
import { sceneCol } from "./scene-table-columns";
import { isShorthandError, parseShorthand } from "./shorthand";

export type StoryDayParse = { ok: true; number: number | null } | { ok: false };

/** Blank is no story day; a positive whole number without sign or leading zero is that day; anything else is invalid. */
export function parseStoryDayNumber(text: string): StoryDayParse {
  const trimmed = text.trim();
  if (trimmed === "") return { ok: true, number: null };
  if (!/^[1-9]\d*$/.test(trimmed)) return { ok: false };
  const number = Number(trimmed);
  return Number.isSafeInteger(number) ? { ok: true, number } : { ok: false };
}

export interface LocationRequest {
  name: string;
  /** Only with a location name; null when blank. */
  detail: string | null;
}

/** The changes a save writes; a field that is absent keeps the stored value. */
export interface RowEdit {
  scene_number?: string;
  episode?: string | null;
  title?: string | null;
  synopsis?: string | null;
  shorthand?: { int_ext: IntExt | null; time_of_day: TimeOfDay | null };
  /** The story day's number, null for none. */
  storyDay?: number | null;
  /** The location by name, null for none. */
  location?: LocationRequest | null;
}

export type RowProblem =
  | { kind: "blank-number" }
  | { kind: "shorthand"; error: string }
  | { kind: "story-day" };

export type RowAnalysis =
  /** Nothing to write: a row never saved and without a scene number. */
  | { kind: "skip" }
  | { kind: "problem"; problem: RowProblem }
  | { kind: "edit"; edit: RowEdit };

const cell = (cells: readonly string[], col: number) => cells[col] ?? "";
const textOrNull = (text: string) => text.trim() || null;

/**
 * What a save of the row writes. `baseline` is the row's text as last saved
 * (as loaded for a stored scene, empty for a new row); a group of cells that
 * still equals it is not written, so the scene keeps what is stored for it
 * (an INT without time of day set in the form, the second of two story days
 * with the same number). Only changed cells are checked: a stored value the
 * cell cannot express never blocks saving the rest of the row.
 */
export function analyseRow(cells: readonly string[], baseline: readonly string[], saved: boolean): RowAnalysis {
  const changed = (col: number) => cell(cells, col) !== cell(baseline, col);
  const number = cell(cells, sceneCol.sceneNum).trim();
  if (number === "") return saved ? { kind: "problem", problem: { kind: "blank-number" } } : { kind: "skip" };
  const problem = shorthandProblem(cells, baseline) ?? storyDayProblem(cells, baseline);
  if (problem) return { kind: "problem", problem };

  const edit: RowEdit = {};
  if (changed(sceneCol.shorthand)) {
    const parsed = parseShorthand(cell(cells, sceneCol.shorthand));
    edit.shorthand = isShorthandError(parsed)
      ? { int_ext: null, time_of_day: null } // blank
      : { int_ext: parsed.intExt, time_of_day: parsed.timeOfDay };
  }
  if (storyDayChanged(cells, baseline)) {
    const day = parseStoryDayNumber(cell(cells, sceneCol.storyDay));
    edit.storyDay = day.ok ? day.number : null;
  }
  if (changed(sceneCol.sceneNum)) edit.scene_number = number;
  if (changed(sceneCol.episode)) edit.episode = textOrNull(cell(cells, sceneCol.episode));
  if (changed(sceneCol.title)) edit.title = textOrNull(cell(cells, sceneCol.title));
  if (changed(sceneCol.synopsis)) edit.synopsis = textOrNull(cell(cells, sceneCol.synopsis));
  if (changed(sceneCol.location) || changed(sceneCol.locDetail)) edit.location = locationRequest(cells);
  return { kind: "edit", edit };
}

const storyDayChanged = (cells: readonly string[], baseline: readonly string[]) =>
  cell(cells, sceneCol.storyDay).trim() !== cell(baseline, sceneCol.storyDay).trim();

/** A changed shorthand that is not blank and does not parse. */
export function shorthandProblem(cells: readonly string[], baseline: readonly string[]): RowProblem | null {
  const text = cell(cells, sceneCol.shorthand);
  if (text === cell(baseline, sceneCol.shorthand) || text.trim() === "") return null;
  const parsed = parseShorthand(text);
  return isShorthandError(parsed) ? { kind: "shorthand", error: parsed.error } : null;
}

/** A changed story-day cell that is not a valid number. */
export function storyDayProblem(cells: readonly string[], baseline: readonly string[]): RowProblem | null {
  if (!storyDayChanged(cells, baseline)) return null;
  return parseStoryDayNumber(cell(cells, sceneCol.storyDay)).ok ? null : { kind: "story-day" };
}

export function locationRequest(cells: readonly string[]): LocationRequest | null {
  const name = cell(cells, sceneCol.location).trim();
  if (name === "") return null;
  return { name, detail: cell(cells, sceneCol.locDetail).trim() || null };
}

export interface ResolvedEdit {
  storyDayId?: number | null;
  location?: { location_id: number | null; location_detail_id: number | null };
}

/** The scene as stored, with the row's changes laid over it. */
export function applyRowEdit(scene: Scene, edit: RowEdit, resolved: ResolvedEdit): SceneInput {
  const input: SceneInput = {
    id: scene.id,
    scene_number: edit.scene_number ?? scene.scene_number,
    story_day_id: resolved.storyDayId !== undefined ? resolved.storyDayId : scene.story_day_id,
    title: edit.title !== undefined ? edit.title : scene.title,
    synopsis: edit.synopsis !== undefined ? edit.synopsis : scene.synopsis,
    notes: scene.notes,
    location_id: scene.location_id,
    location_detail_id: scene.location_detail_id,
    int_ext: edit.shorthand ? edit.shorthand.int_ext : scene.int_ext,
    time_of_day: edit.shorthand ? edit.shorthand.time_of_day : scene.time_of_day,
    weather: scene.weather,
    baseline_condition: scene.baseline_condition,
    page_count: scene.page_count,
    shooting_date: scene.shooting_date,
    episode: edit.episode !== undefined ? edit.episode : scene.episode,
  };
  if (resolved.location) {
    input.location_id = resolved.location.location_id;
    input.location_detail_id = resolved.location.location_detail_id;
  }
  return input;
}

/** A new row's scene: its cells over an empty scene, to be inserted with them. */
export function newSceneInput(edit: RowEdit, resolved: ResolvedEdit): NewSceneInput {
  const { id: _id, position: _position, ...input } = applyRowEdit(EMPTY_SCENE, edit, resolved);
  return input;
}

/** Story-day number to the id of the day that has it; the first day of a number wins. */
export type DayMap = Map<number, number>;

export function dayMapFrom(days: readonly Pick<StoryDay, "id" | "day_number">[]): DayMap {
  const map: DayMap = new Map();
  addDays(map, days);
  return map;
}

/** Adds the numbers the map does not hold yet. */
export function addDays(map: DayMap, days: readonly Pick<StoryDay, "id" | "day_number">[]): void {
  for (const day of days) if (!map.has(day.day_number)) map.set(day.day_number, day.id);
}

export interface StoryDayCalls {
  listStoryDays(): Promise<StoryDay[]>;
  upsertStoryDay(input: StoryDayInput): Promise<StoryDay>;
}

/**
 * The ids of story days by number, creating those that do not exist. A number
 * the map does not know is looked for in the story days as read now (another
 * screen or an earlier table may have made it) before a day is created, so no
 * second day of that number appears. Returns how many days were created.
 */
export async function ensureStoryDays(map: DayMap, numbers: readonly number[], calls: StoryDayCalls): Promise<number> {
  const missing = () => numbers.filter((number) => !map.has(number));
  if (missing().length === 0) return 0;
  addDays(map, await calls.listStoryDays());
  let created = 0;
  for (const number of [...new Set(missing())]) {
    const day = await calls.upsertStoryDay({ day_number: number, title: null });
    map.set(number, day.id);
    created++;
  }
  return created;
}

/** Locations resolved during one save, by name and detail name. */
export type LocationCache = Map<string, ResolvedSceneLocation>;

export const locationCacheKey = (request: LocationRequest) => `${request.name}|||${request.detail ?? ""}`;

/** The ids of a named location and detail, found or created; through the cache when there is one. */
export async function resolveLocation(
  request: LocationRequest,
  cache: LocationCache | null,
  resolve: (name: string, detailName: string | null) => Promise<ResolvedSceneLocation>,
): Promise<ResolvedSceneLocation> {
  const key = locationCacheKey(request);
  const cached = cache?.get(key);
  if (cached) return cached;
  const resolved = await resolve(request.name, request.detail);
  cache?.set(key, resolved);
  return resolved;
}

/** Characters a sync removes and assigns to bring a scene from `stored` to `wanted`. */
export function characterDifference(stored: readonly number[], wanted: readonly number[]) {
  const before = new Set(stored);
  const after = new Set(wanted);
  return {
    remove: stored.filter((id) => !after.has(id)),
    assign: wanted.filter((id) => !before.has(id)),
  };
}
