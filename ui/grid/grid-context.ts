import { createContext, type KeyboardEvent, useContext } from "react";

/** How the cell being edited hands its held value over when the grid must commit it now. */
export interface ActiveEditor {
  commit(): void;
}

/** What every cell editor of a grid may ask of it. The object never changes identity. */
export interface GridApi {
  /** Moves the focus to the same column of the row below, appending a row where the grid does. */
  focusRowBelow(row: number, col: number): void;
  /** The focused editor registers itself, so that a flush can commit what it holds. */
  setActiveEditor(editor: ActiveEditor | null): void;
  /** An editor goes away (after committing); when it held the focus, its row counts as left. */
  editorGone(editor: ActiveEditor, row: number): void;
  /** The focused editor's typed text became non-blank or blank again (its row may be deleted at once). */
  editorText(row: number, hasText: boolean): void;
  /** @internal the default cell's commit on blur (the last row of an unsorted grid grows a row). */
  commitTextCell(row: number, col: number, value: string): void;
  /** @internal commits a value without the blur's side effects (unmount, flush). */
  commitQuietly(row: number, col: number, value: string): void;
  /** @internal the default cell's keys. */
  textCellKeyDown(
    event: KeyboardEvent<HTMLInputElement>,
    cell: { row: number; col: number; value: string; suggestion: string | undefined },
    show: (value: string) => void,
  ): void;
}

export const GridContext = createContext<GridApi | null>(null);

export function useGrid(): GridApi {
  const grid = useContext(GridContext);
  if (!grid) throw new Error("a grid cell is rendered outside SpreadsheetGrid");
  return grid;
}

/**
 * The id of the form the editors of the focused row belong to (through their
 * `form` attribute); other rows have none. The form is never sent; it is there
 * for the browser's form filling, which looks at the fields outside any form
 * all together on every typed letter (Chromium walks every field in the page,
 * ~15 ms with a screen of scene rows) but at a field in a form with that
 * form's fields only. One form, not one per row: every form a page gains
 * costs the form filling a look of its own (~100 ms for a screen of rows).
 */
export const RowFormContext = createContext<string | undefined>(undefined);

export const useRowForm = () => useContext(RowFormContext);
