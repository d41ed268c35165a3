// Keys of the grid, as plain decisions over a key event's fields.

export interface KeyLike {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

export type GridShortcut = "fill-down" | "copy" | "paste";

const SHORTCUT_LETTERS: Record<string, GridShortcut> = { d: "fill-down", c: "copy", v: "paste" };

/**
 * Mod+D, Mod+C and Mod+V, where Mod is Ctrl or Meta on every platform. The key
 * is compared in lower case; only when it is not a Latin letter (a Cyrillic or
 * Greek layout) does the physical key decide, so that a Latin layout that puts
 * another letter on that key keeps its own meaning.
 */
export function gridShortcut(event: KeyLike): GridShortcut | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  const key = event.key.toLowerCase();
  if (/^[a-z]$/.test(key)) return SHORTCUT_LETTERS[key] ?? null;
  const physical = /^Key([A-Z])$/.exec(event.code);
  return physical ? (SHORTCUT_LETTERS[physical[1].toLowerCase()] ?? null) : null;
}

export type CellMove = "next-row-first-column" | "down" | "extend-down";

export interface CellKeyDecision {
  /** The suggestion to commit into the empty cell before the move. */
  commit?: string;
  /** What the grid does instead of the browser; none keeps the browser's meaning. */
  move?: CellMove;
}

/**
 * A key in a default text cell. Enter or Tab in an empty cell with a suggestion
 * takes the suggestion first; Tab in the last navigable column goes to the next
 * row's first one; Enter goes down; Shift+ArrowDown grows the selection. Every
 * other key (Tab between columns, the arrows) stays the browser's.
 */
export function cellKeyDecision(
  event: Pick<KeyLike, "key" | "shiftKey" | "ctrlKey" | "metaKey" | "altKey">,
  value: string,
  suggestion: string | undefined,
  inLastNavigableColumn: boolean,
): CellKeyDecision {
  if (event.ctrlKey || event.metaKey || event.altKey) return {};
  const decision: CellKeyDecision = {};
  if ((event.key === "Enter" || event.key === "Tab") && value === "" && suggestion) decision.commit = suggestion;
  if (event.key === "Tab" && !event.shiftKey && inLastNavigableColumn) decision.move = "next-row-first-column";
  else if (event.key === "Enter") decision.move = "down";
  else if (event.key === "ArrowDown" && event.shiftKey) decision.move = "extend-down";
  return decision;
}

/** The columns that are rendered and can take the focus, in column order. */
export function navigableColumns(
  numCols: number,
  hidden?: ReadonlySet<number>,
  collapsed?: ReadonlySet<number>,
): number[] {
  const columns: number[] = [];
  for (let col = 0; col < numCols; col++) {
    if (!hidden?.has(col) && !collapsed?.has(col)) columns.push(col);
  }
  return columns;
}

export interface DisplayOrder {
  /** The owner's sort and filter result; absent when the grid shows data order. */
  rowOrder?: readonly number[];
  /** Display index of a data row; -1 when the row is not displayed. */
  displayIndexOf(dataRow: number): number;
}

/**
 * The row that "down" reaches from a data row. Sorted: the next display row,
 * none after the last. Unsorted: the next data row, appended when the row is
 * the last one.
 */
export function rowBelow(
  dataRow: number,
  order: DisplayOrder,
  rowCount: number,
): { row: number; append: boolean } | null {
  if (order.rowOrder) {
    const display = order.displayIndexOf(dataRow);
    if (display < 0 || display + 1 >= order.rowOrder.length) return null;
    return { row: order.rowOrder[display + 1], append: false };
  }
  return { row: dataRow + 1, append: dataRow >= rowCount - 1 };
}
