// Column widths: each column as wide as its given width and its header, the
// spare width of the container shared among the columns that may stretch.

/** Width of the row-number column, in pixels. */
export const ROW_NUMBER_WIDTH = 16;
const HEADER_PADDING = 22;
const SORT_ICON_ROOM = 18;

/** "12rem" (16 px per rem), "56px" or a bare number, rounded to whole pixels; anything else 0. */
export function parseCssLength(text: string | undefined): number {
  const value = (text ?? "").trim().toLowerCase();
  const match = /^(\d+(?:\.\d+)?|\.\d+)(rem|px)?$/.exec(value);
  if (!match) return 0;
  const number = Number(match[1]);
  return Math.round(match[2] === "rem" ? number * 16 : number);
}

/** The width a header label needs: measured, rounded up, with room for the sort icon when sorted. */
export function headerFit(measuredLabelWidth: number | null, sorted: boolean): number {
  if (measuredLabelWidth === null) return 0;
  return Math.ceil(measuredLabelWidth) + HEADER_PADDING + (sorted ? SORT_ICON_ROOM : 0);
}

export interface ColumnSets {
  hidden?: ReadonlySet<number>;
  collapsed?: ReadonlySet<number>;
  fixed?: ReadonlySet<number>;
  contentSized?: ReadonlySet<number>;
}

/** Each column's base width in pixels, or null where the table layout decides. */
export function baseWidths(
  given: readonly (string | undefined)[],
  fits: readonly number[],
  count: number,
  sets: ColumnSets,
): (number | null)[] {
  return Array.from({ length: count }, (_, col) => {
    if (sets.hidden?.has(col)) return null;
    const width = parseCssLength(given[col]);
    const base =
      sets.collapsed?.has(col) || sets.contentSized?.has(col) ? width : Math.max(width, fits[col] ?? 0);
    return base > 0 ? base : null;
  });
}

export const minTableWidth = (base: readonly (number | null)[], rowNumberWidth = ROW_NUMBER_WIDTH) =>
  rowNumberWidth + base.reduce<number>((sum, width) => sum + (width ?? 0), 0);

/**
 * Shares the spare width (available minus the sum of base widths) among the
 * columns that have a base width and are neither collapsed nor fixed, in
 * proportion to their base widths; rounding goes down and the last eligible
 * column takes the remainder. Without spare width the base widths stand.
 */
export function displayWidths(
  base: readonly (number | null)[],
  availableWidth: number,
  sets: Pick<ColumnSets, "collapsed" | "fixed">,
): (number | null)[] {
  const sum = base.reduce<number>((total, width) => total + (width ?? 0), 0);
  const spare = availableWidth - sum;
  const eligible = base.flatMap((width, col) =>
    width !== null && !sets.collapsed?.has(col) && !sets.fixed?.has(col) ? [col] : [],
  );
  if (spare <= 0 || eligible.length === 0) return [...base];
  const eligibleTotal = eligible.reduce((total, col) => total + base[col]!, 0);
  const widths = [...base];
  let given = 0;
  eligible.forEach((col, i) => {
    const share = i === eligible.length - 1 ? spare - given : Math.floor((spare * base[col]!) / eligibleTotal);
    given += share;
    widths[col] = base[col]! + share;
  });
  return widths;
}
