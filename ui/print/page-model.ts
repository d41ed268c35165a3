// The printed documents as data: the page geometry, the flat rows a document is
// cut into, and the builders that turn a character's continuity (or the
// project overview) into those rows. Rows are plain values, rebuilt for every
// print or export; the builders keep the order they are given.

import type {
  CharacterContinuity,
  Costume,
  CostumeAssignment,
  Location,
  LocationDetail,
  SceneWithCharacters,
  SceneWithCoCharacters,
  StoryDay,
  StoryDayOverview,
  StoryDayWithScenes,
} from "../base/api/types";

// Page geometry in CSS pixels at 96 per inch; A4 is 210 × 297 mm.
export const PORTRAIT_WIDTH_PX = 794;
export const A4_LONG_SIDE_PX = 1122;
export const LANDSCAPE_WIDTH_PX = A4_LONG_SIDE_PX;
export const LANDSCAPE_HEIGHT_PX = PORTRAIT_WIDTH_PX;
export const PAGE_PADDING = { top: 40, right: 50, bottom: 40, left: 50 } as const;
export const PORTRAIT_CONTENT_WIDTH_PX = PORTRAIT_WIDTH_PX - PAGE_PADDING.left - PAGE_PADDING.right;
export const LANDSCAPE_CONTENT_WIDTH_PX = LANDSCAPE_WIDTH_PX - PAGE_PADDING.left - PAGE_PADDING.right;

// Column widths of the page tables in percent of the content width; the pages
// and the row measuring use the same ones, so measured heights are drawn heights.
export const CONTINUITY_COLUMN_WIDTHS = [21, 22, 32, 25] as const;
export const COSTUME_SHEET_COLUMN_WIDTHS = [20, 20, 30, 30] as const;
export const OVERVIEW_COLUMN_WIDTHS = [19, 41, 40] as const;

export const UNASSIGNED_GROUP = -1;

export type LocationsById = ReadonlyMap<number, Location>;
export type DetailsById = ReadonlyMap<number, LocationDetail>;
export type AssignmentsByScene = ReadonlyMap<number, CostumeAssignment>;
export type CostumesById = ReadonlyMap<number, Costume>;

/** What the fourth column of a continuity list or costume sheet shows: "notes", "costume", anything else both. */
export type PrintModeValue = string;

/** The costume a character changes into, and the scene where it starts wearing it. */
export interface CostumeRun {
  costume: Costume;
  firstSceneId: number;
}

export interface DayHeaderRow {
  kind: "day-header";
  groupId: number;
  storyDay: StoryDay;
}

export interface UnassignedHeaderRow {
  kind: "unassigned-header";
  groupId: number;
}

export interface SceneRow {
  kind: "scene";
  groupId: number;
  scene: SceneWithCoCharacters;
  characterId: number;
  locationsById: LocationsById;
  detailsById: DetailsById;
  assignment: CostumeAssignment | null;
  costume: Costume | null;
  printMode: PrintModeValue;
}

export interface CostumeBoxRow {
  kind: "costume-box";
  groupId: number;
  run: CostumeRun;
}

/**
 * The box at the top of a costume sheet's story day: the day's first costume,
 * or an empty frame. Drawn above the table, it is paginated like a row, so a
 * box that grows with a long description moves the rows below it down.
 */
export interface TopBoxRow {
  kind: "top-box";
  groupId: number;
  run: CostumeRun | null;
}

export interface OverviewSceneRow {
  kind: "scene";
  groupId: number;
  sw: SceneWithCharacters;
  locationsById: LocationsById;
  detailsById: DetailsById;
}

/** A row of a continuity list or a costume sheet. */
export type PrintRow = DayHeaderRow | UnassignedHeaderRow | SceneRow | CostumeBoxRow | TopBoxRow;
/** A row of the project overview. */
export type OverviewRow = DayHeaderRow | UnassignedHeaderRow | OverviewSceneRow;

/** A group header, or a costume box, is never the last row of a page: it goes with the row after it. */
export const keepsWithNext = (kind: string) =>
  kind === "day-header" || kind === "unassigned-header" || kind === "costume-box" || kind === "top-box";

export interface RowContext {
  characterId: number;
  locationsById: LocationsById;
  detailsById: DetailsById;
  assignmentsByScene: AssignmentsByScene;
  costumesById: CostumesById;
  printMode: PrintModeValue;
}

/**
 * One character's document as a print or an export sees it: the continuity
 * (already filtered by episode), the maps its rows look things up in, and the
 * print mode of the document's kind.
 */
export interface PrintDocument {
  continuity: CharacterContinuity;
  locationsById: LocationsById;
  detailsById: DetailsById;
  assignmentsByScene: AssignmentsByScene;
  costumesById: CostumesById;
  printMode: PrintModeValue;
}

export function rowContextOf(document: PrintDocument): RowContext {
  return {
    characterId: document.continuity.character.id,
    locationsById: document.locationsById,
    detailsById: document.detailsById,
    assignmentsByScene: document.assignmentsByScene,
    costumesById: document.costumesById,
    printMode: document.printMode,
  };
}

export function buildSceneRow(entry: SceneWithCoCharacters, groupId: number, context: RowContext): SceneRow {
  const assignment = context.assignmentsByScene.get(entry.scene.id) ?? null;
  const costume = assignment ? (context.costumesById.get(assignment.costume_id) ?? null) : null;
  return {
    kind: "scene",
    groupId,
    scene: entry,
    characterId: context.characterId,
    locationsById: context.locationsById,
    detailsById: context.detailsById,
    assignment,
    costume,
    printMode: context.printMode,
  };
}

/** The rows of a continuity list: each story day's header and scenes, then the unassigned scenes. */
export function buildContinuityRows(
  storyDays: readonly StoryDayWithScenes[],
  unassignedScenes: readonly SceneWithCoCharacters[],
  context: RowContext,
): PrintRow[] {
  const rows: PrintRow[] = [];
  for (const day of storyDays) {
    const groupId = day.story_day.id;
    rows.push({ kind: "day-header", groupId, storyDay: day.story_day });
    for (const entry of day.scenes) rows.push(buildSceneRow(entry, groupId, context));
  }
  if (unassignedScenes.length > 0) {
    rows.push({ kind: "unassigned-header", groupId: UNASSIGNED_GROUP });
    for (const entry of unassignedScenes) rows.push(buildSceneRow(entry, UNASSIGNED_GROUP, context));
  }
  return rows;
}

/**
 * The costume changes over a run of scenes. Only assignments shown on the
 * costume sheet count, and a scene without one neither starts nor ends a run:
 * A, (none), A is one run; A, B, A are three.
 */
export function buildCostumeRuns(
  entries: readonly SceneWithCoCharacters[],
  assignmentsByScene: AssignmentsByScene,
  costumesById: CostumesById,
): CostumeRun[] {
  const runs: CostumeRun[] = [];
  let lastCostumeId: number | null = null;
  for (const entry of entries) {
    const assignment = assignmentsByScene.get(entry.scene.id);
    if (!assignment || !assignment.show_in_costume_sheet) continue;
    const costume = costumesById.get(assignment.costume_id);
    if (costume && costume.id !== lastCostumeId) {
      runs.push({ costume, firstSceneId: entry.scene.id });
      lastCostumeId = costume.id;
    }
  }
  return runs;
}

export interface CostumeSheetGroup {
  /** The story day, or null for the scenes without one. */
  storyDay: StoryDay | null;
  rows: PrintRow[];
  /** The first costume of the group, drawn in the box at the top of its first page. */
  topRun: CostumeRun | null;
}

/** The rows of one story day of a costume sheet: a costume box before every scene that changes costume, but the first. */
export function buildCostumeSheetRows(
  entries: readonly SceneWithCoCharacters[],
  groupId: number,
  context: RowContext,
): { rows: PrintRow[]; topRun: CostumeRun | null } {
  const runs = buildCostumeRuns(entries, context.assignmentsByScene, context.costumesById);
  const laterRuns = new Map(runs.slice(1).map((run) => [run.firstSceneId, run]));
  const rows: PrintRow[] = [];
  for (const entry of entries) {
    const run = laterRuns.get(entry.scene.id);
    if (run) rows.push({ kind: "costume-box", groupId, run });
    rows.push(buildSceneRow(entry, groupId, context));
  }
  return { rows, topRun: runs[0] ?? null };
}

/** One group per story day, then one for the unassigned scenes; each day starts its own runs. */
export function buildCostumeSheetGroups(document: PrintDocument): CostumeSheetGroup[] {
  const context = rowContextOf(document);
  const groups: CostumeSheetGroup[] = document.continuity.story_days.map((day) => ({
    storyDay: day.story_day,
    ...buildCostumeSheetRows(day.scenes, day.story_day.id, context),
  }));
  if (document.continuity.unassigned_scenes.length > 0) {
    groups.push({
      storyDay: null,
      ...buildCostumeSheetRows(document.continuity.unassigned_scenes, UNASSIGNED_GROUP, context),
    });
  }
  return groups;
}

export function buildOverviewRows(
  storyDays: readonly StoryDayOverview[],
  unassignedScenes: readonly SceneWithCharacters[],
  locationsById: LocationsById,
  detailsById: DetailsById,
): OverviewRow[] {
  const rows: OverviewRow[] = [];
  const sceneRow = (sw: SceneWithCharacters, groupId: number): OverviewSceneRow => ({
    kind: "scene",
    groupId,
    sw,
    locationsById,
    detailsById,
  });
  for (const day of storyDays) {
    rows.push({ kind: "day-header", groupId: day.story_day.id, storyDay: day.story_day });
    for (const sw of day.scenes) rows.push(sceneRow(sw, day.story_day.id));
  }
  if (unassignedScenes.length > 0) {
    rows.push({ kind: "unassigned-header", groupId: UNASSIGNED_GROUP });
    for (const sw of unassignedScenes) rows.push(sceneRow(sw, UNASSIGNED_GROUP));
  }
  return rows;
}

/** The rows of a character's continuity list. */
export function continuityListRows(document: PrintDocument): PrintRow[] {
  return buildContinuityRows(document.continuity.story_days, document.continuity.unassigned_scenes, rowContextOf(document));
}

/** The rows of one story day's pages: its top box, then its rows. */
export function sheetGroupRows(group: CostumeSheetGroup): PrintRow[] {
  const groupId = group.rows[0]?.groupId ?? UNASSIGNED_GROUP;
  return [{ kind: "top-box", groupId, run: group.topRun }, ...group.rows];
}

/** The rows of all groups of a character's costume sheet, each group's top box first, as they are measured. */
export function costumeSheetRows(document: PrintDocument): PrintRow[] {
  return buildCostumeSheetGroups(document).flatMap(sheetGroupRows);
}

/** Maps from id to record, for the lookups of the rows. */
export function byId<T extends { id: number }>(records: readonly T[] | undefined): Map<number, T> {
  return new Map((records ?? []).map((record) => [record.id, record]));
}

export function assignmentsBySceneOf(assignments: readonly CostumeAssignment[] | undefined): Map<number, CostumeAssignment> {
  return new Map((assignments ?? []).map((assignment) => [assignment.scene_id, assignment]));
}
