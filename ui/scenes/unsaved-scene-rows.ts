// Rows a scene table could not save before it went (a shorthand that does not
// parse, a new row still without a scene number, a write that failed) outlive
// the table: the next table of the list lays them over the rows it builds from
// fresh reads, still unsaved. A stored scene's row keeps only the cells the
// user changed, so whatever was written elsewhere in the meantime stays.

import { sameIds } from "./scene-row-save";

export interface UnsavedSceneRow {
  /** The stored scene, or null for a row never saved. */
  sceneId: number | null;
  /** The changed cells by column: those differing from the last saved text (every filled cell of a new row). */
  cells: ReadonlyMap<number, string>;
  /** Characters not yet stored; null when the stored ones stand. */
  charIds: readonly number[] | null;
  /** A new row's place: the saved scene above it, null at the top. */
  afterSceneId: number | null;
}

export interface SceneTableRows {
  textRows: readonly (readonly string[])[];
  charIdRows: readonly (readonly number[])[];
  sceneIds: readonly (number | null)[];
}

/**
 * What of a row is unsaved, given its text as last saved (empty for a row
 * never saved) and its characters as stored (null for a row never saved);
 * null when nothing is.
 */
export function unsavedRowOf(
  sceneId: number | null,
  cells: readonly string[],
  baseline: readonly string[],
  charIds: readonly number[],
  storedCharIds: readonly number[] | null,
  afterSceneId: number | null,
): UnsavedSceneRow | null {
  // Made only for a changed row: a table going hands over every one of its rows.
  let changed: Map<number, string> | null = null;
  cells.forEach((value, col) => {
    if (value !== (baseline[col] ?? "")) (changed ??= new Map()).set(col, value);
  });
  const charsUnsaved = storedCharIds === null ? charIds.length > 0 : !sameIds(charIds, storedCharIds);
  if (changed === null && !charsUnsaved) return null;
  return { sceneId, cells: changed ?? new Map(), charIds: charsUnsaved ? [...charIds] : null, afterSceneId };
}

/**
 * The table's rows with the unsaved ones laid over them: a stored scene's row
 * takes its changed cells (a scene deleted meanwhile takes nothing); a new row
 * goes below the scene it stood under, in the order the rows came, or below
 * the last scene when that one is gone. Returns the rows, the indexes of the
 * rows laid over and, for those of stored scenes, their text as stored.
 */
export function layOverUnsavedRows(
  base: SceneTableRows,
  unsaved: readonly UnsavedSceneRow[],
): SceneTableRows & { restored: { row: number; storedText: readonly string[] | null }[] } {
  const overStored = new Map<number, UnsavedSceneRow>();
  // New rows by the index of the base row they go below (-1: the top).
  const newRowsBelow = new Map<number, UnsavedSceneRow[]>();
  const lastStored = base.sceneIds.findLastIndex((id) => id !== null);
  for (const row of unsaved) {
    if (row.sceneId !== null) {
      overStored.set(row.sceneId, row);
      continue;
    }
    const anchor = row.afterSceneId === null ? -1 : base.sceneIds.indexOf(row.afterSceneId);
    const below = anchor < 0 && row.afterSceneId !== null ? lastStored : anchor;
    newRowsBelow.set(below, [...(newRowsBelow.get(below) ?? []), row]);
  }

  const textRows: (readonly string[])[] = [];
  const charIdRows: (readonly number[])[] = [];
  const sceneIds: (number | null)[] = [];
  const restored: { row: number; storedText: readonly string[] | null }[] = [];
  const placeNewRows = (below: number) => {
    for (const row of newRowsBelow.get(below) ?? []) {
      restored.push({ row: textRows.length, storedText: null });
      textRows.push(overlay([], row.cells));
      charIdRows.push(row.charIds ?? []);
      sceneIds.push(null);
    }
  };
  placeNewRows(-1);
  base.sceneIds.forEach((sceneId, i) => {
    const over = sceneId === null ? undefined : overStored.get(sceneId);
    if (over) restored.push({ row: textRows.length, storedText: base.textRows[i] });
    textRows.push(over ? overlay(base.textRows[i], over.cells) : base.textRows[i]);
    charIdRows.push(over?.charIds ?? base.charIdRows[i]);
    sceneIds.push(sceneId);
    placeNewRows(i);
  });
  return { textRows, charIdRows, sceneIds, restored };
}

function overlay(cells: readonly string[], changes: ReadonlyMap<number, string>): string[] {
  const next = [...cells];
  for (const [col, value] of changes) {
    while (next.length < col) next.push("");
    next[col] = value;
  }
  return next;
}
