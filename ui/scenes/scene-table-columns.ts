// The scene table's columns and how a stored scene becomes a row of texts.
// The column names are what the project settings store for hidden columns;
// the settings screen lists the hideable columns from this same model.

import type { CharacterType, Location, LocationDetail, Scene, StoryDay } from "../base/api/types";
import type { TextKey } from "../base/i18n/en";
import { shorthandLabel, type Translate } from "../shared/shorthand-label";

export type SceneColumnName =
  | "episode"
  | "sceneNum"
  | "title"
  | "shorthand"
  | "location"
  | "locDetail"
  | "chars"
  | "extras"
  | "synopsis"
  | "storyDay";

export type SceneColumnKind = "text" | "shorthand" | "suggest" | "charPicker" | "synopsis";

export interface SceneTableColumn {
  name: SceneColumnName;
  tKey: TextKey;
  width: string;
  kind: SceneColumnKind;
  hideable: boolean;
  minWidthPx: number;
  /** Never stretched by the grid's sharing of spare width. */
  fixed: boolean;
  /** A click on its header sorts by it. */
  sortable: boolean;
  /** As wide as its labels, not widened to its header. */
  contentSized?: boolean;
  charTypes?: readonly CharacterType[];
  /** The character column that stays when principals and extras are not split. */
  primaryChars?: boolean;
}

export const sceneTableColumns: readonly SceneTableColumn[] = [
  { name: "episode", tKey: "setup_col_episode", width: "2rem", kind: "text", hideable: true, minWidthPx: 20, fixed: true, sortable: true },
  { name: "sceneNum", tKey: "setup_col_scene_num", width: "3.5rem", kind: "text", hideable: false, minWidthPx: 36, fixed: true, sortable: true },
  { name: "title", tKey: "scene_title", width: "2rem", kind: "text", hideable: true, minWidthPx: 50, fixed: true, sortable: true },
  {
    name: "shorthand",
    tKey: "setup_col_shorthand",
    width: "3.5rem",
    kind: "shorthand",
    hideable: true,
    minWidthPx: 48,
    fixed: true,
    sortable: true,
    contentSized: true,
  },
  { name: "location", tKey: "scene_location", width: "6.5rem", kind: "suggest", hideable: true, minWidthPx: 70, fixed: false, sortable: true },
  { name: "locDetail", tKey: "scene_location_detail", width: "6rem", kind: "suggest", hideable: true, minWidthPx: 70, fixed: false, sortable: false },
  {
    name: "chars",
    tKey: "scene_characters",
    width: "12rem",
    kind: "charPicker",
    hideable: true,
    minWidthPx: 90,
    fixed: false,
    sortable: false,
    charTypes: ["principal"],
    primaryChars: true,
  },
  {
    name: "extras",
    tKey: "setup_col_extras",
    width: "8rem",
    kind: "charPicker",
    hideable: true,
    minWidthPx: 70,
    fixed: false,
    sortable: false,
    charTypes: ["extra", "stunt", "double", "stuntdouble"],
  },
  { name: "synopsis", tKey: "scene_synopsis", width: "14rem", kind: "synopsis", hideable: true, minWidthPx: 90, fixed: false, sortable: false },
  { name: "storyDay", tKey: "scene_story_day", width: "4rem", kind: "text", hideable: true, minWidthPx: 36, fixed: true, sortable: true },
];

/** Each column's index by name, from the model: the cells of a row are in this order. */
export const sceneCol = Object.fromEntries(sceneTableColumns.map((column, index) => [column.name, index])) as Record<
  SceneColumnName,
  number
>;

export const SCENE_COLUMN_COUNT = sceneTableColumns.length;
export const CHARACTER_COLUMNS: readonly number[] = indexesWhere((column) => column.kind === "charPicker");

function indexesWhere(test: (column: SceneTableColumn) => boolean): number[] {
  return sceneTableColumns.flatMap((column, index) => (test(column) ? [index] : []));
}

export interface ListedColumn {
  column: SceneTableColumn;
  index: number;
}

/**
 * The columns a user may hide, in column order: the extras column only while
 * principals and extras are split. It keeps the header of the characters column.
 */
export function visibleHideableColumns(splitChars: boolean): ListedColumn[] {
  return sceneTableColumns.flatMap((column, index) =>
    column.hideable && (splitChars || column.kind !== "charPicker" || column.primaryChars) ? [{ column, index }] : [],
  );
}

/** The stored names of hidden columns as indexes (unknown names ignored), plus the extras column when not split. */
export function hiddenColumnIndexes(hiddenNames: readonly string[], splitChars: boolean): ReadonlySet<number> | undefined {
  const hidden = new Set<number>();
  for (const name of hiddenNames) {
    const index = sceneTableColumns.findIndex((column) => column.name === name);
    if (index >= 0) hidden.add(index);
  }
  if (!splitChars) hidden.add(sceneCol.extras);
  return hidden.size > 0 ? hidden : undefined;
}

/** Each column's first width in pixels: its given width (16 px per rem) or its least width, whichever is larger. */
export function initialColumnWidths(): number[] {
  return sceneTableColumns.map((column) => {
    const rem = /^(\d+(?:\.\d+)?)rem$/.exec(column.width);
    return Math.max(column.minWidthPx || 48, rem ? Number(rem[1]) * 16 : 0);
  });
}

/** The names a row shows for a scene's story day, location and detail. */
export interface SceneRowLookups {
  dayNumbers: ReadonlyMap<number, number>;
  locationNames: ReadonlyMap<number, string>;
  detailNames: ReadonlyMap<number, string>;
}

export function sceneRowLookups(
  storyDays: readonly StoryDay[],
  locations: readonly Location[],
  details: readonly LocationDetail[],
): SceneRowLookups {
  return {
    dayNumbers: new Map(storyDays.map((day) => [day.id, day.day_number])),
    locationNames: new Map(locations.map((location) => [location.id, location.name])),
    detailNames: new Map(details.map((detail) => [detail.id, detail.name])),
  };
}

const nameOf = (names: ReadonlyMap<number, string>, id: number | null) => (id === null ? "" : (names.get(id) ?? ""));

/** A scene as the table's ten texts; the two character cells are always empty (characters live beside the rows). */
export function sceneToRow(scene: Scene, lookups: SceneRowLookups, translate: Translate): string[] {
  const dayNumber = scene.story_day_id === null ? undefined : lookups.dayNumbers.get(scene.story_day_id);
  return [
    scene.episode ?? "",
    scene.scene_number,
    scene.title ?? "",
    shorthandLabel(scene.int_ext, scene.time_of_day, translate),
    nameOf(lookups.locationNames, scene.location_id),
    nameOf(lookups.detailNames, scene.location_detail_id),
    "",
    "",
    scene.synopsis ?? "",
    dayNumber === undefined ? "" : String(dayNumber),
  ];
}
