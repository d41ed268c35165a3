// The scene table's editing rules as plain functions: what an empty cell
// suggests from the row above, which details a location offers, how a batch of
// pasted or filled cells is taken in, and how copied characters land in a row.

import { incrementTrailingNumber } from "../grid/increment-trailing-number";
import type { CellChange } from "../grid/grid-rows";
import type { CharacterType, Location, LocationDetail } from "../base/api/types";
import { CHARACTER_COLUMNS, sceneCol } from "./scene-table-columns";

const cellOf = (row: readonly string[] | undefined, col: number) => (row?.[col] ?? "").trim();

/**
 * The suggestion of an empty cell, taken from the row shown above it (none for
 * the first row shown): the next scene number, the same shorthand, location
 * and story day, and the same detail where both rows name the same location.
 */
export function sceneSuggestion(
  row: readonly string[] | undefined,
  above: readonly string[] | undefined,
  col: number,
): string | undefined {
  if (!above) return undefined;
  let suggestion: string | undefined;
  switch (col) {
    case sceneCol.sceneNum: {
      const number = cellOf(above, sceneCol.sceneNum);
      suggestion = number === "" ? undefined : incrementTrailingNumber(number);
      break;
    }
    case sceneCol.shorthand:
    case sceneCol.location:
    case sceneCol.storyDay:
      suggestion = cellOf(above, col);
      break;
    case sceneCol.locDetail: {
      const location = cellOf(row, sceneCol.location);
      if (location !== "" && location === cellOf(above, sceneCol.location)) suggestion = cellOf(above, sceneCol.locDetail);
      break;
    }
  }
  return suggestion || undefined;
}

/** A location's key for matching typed names: trimmed, without case. */
export const locationKey = (name: string) => name.trim().toLowerCase();

/** Whether a new location text names another location than the old one. */
export const locationMoved = (before: string, after: string) => locationKey(before) !== locationKey(after);

/** The detail names of each location, by the location's key; each name once, in the order of the detail list. */
export function detailOptionsByLocation(
  locations: readonly Location[],
  details: readonly LocationDetail[],
): Map<string, string[]> {
  const keyById = new Map(locations.map((location) => [location.id, locationKey(location.name)]));
  const options = new Map<string, string[]>();
  for (const detail of details) {
    const key = keyById.get(detail.location_id);
    if (key === undefined) continue;
    const names = options.get(key) ?? [];
    if (!names.includes(detail.name)) names.push(detail.name);
    options.set(key, names);
  }
  return options;
}

/**
 * A batch (paste, fill) as the table takes it in: changes to the character
 * columns go (characters change only through their pickers), and a row whose
 * location moves to another place without the batch also setting its detail
 * loses its detail, so the old detail is never made under the new location.
 */
export function sceneBatch(changes: readonly CellChange[], rows: readonly (readonly string[])[]): CellChange[] {
  const kept = changes.filter((change) => !CHARACTER_COLUMNS.includes(change.col));
  const newLocation = new Map<number, string>();
  const detailSet = new Set<number>();
  for (const change of kept) {
    if (change.col === sceneCol.location) newLocation.set(change.row, change.value);
    if (change.col === sceneCol.locDetail) detailSet.add(change.row);
  }
  const cleared: CellChange[] = [];
  for (const [row, location] of newLocation) {
    if (detailSet.has(row) || cellOf(rows[row], sceneCol.locDetail) === "") continue;
    if (locationMoved(rows[row]?.[sceneCol.location] ?? "", location)) cleared.push({ row, col: sceneCol.locDetail, value: "" });
  }
  return [...kept, ...cleared];
}

/**
 * Copied characters into a row of a character column: the row's characters of
 * the column's types are replaced by the copied ones of those types; its other
 * characters (those of the other column, and unknown ones) stay. A column
 * without types (principals and extras not split) takes the copy as it is.
 */
export function mergeCharacterIds(
  rowIds: readonly number[],
  copied: readonly number[],
  columnTypes: readonly CharacterType[] | null,
  typeOf: (id: number) => CharacterType | undefined,
): number[] {
  if (columnTypes === null) return [...copied];
  const inColumn = (id: number) => {
    const type = typeOf(id);
    return type !== undefined && columnTypes.includes(type);
  };
  const merged = rowIds.filter((id) => !inColumn(id));
  for (const id of copied) if (inColumn(id) && !merged.includes(id)) merged.push(id);
  return merged;
}
