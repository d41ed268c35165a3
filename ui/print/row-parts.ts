// Rows taller than a page. Such a row is drawn in parts, one after the other,
// each a window onto the whole row that ends between two lines of text, so
// that every line of it is printed once and none is cut through. A part after
// the first opens with a line saying whose row it continues; a part before the
// last ends in a dashed edge.

/** A slice of a row, in the row's own pixels from its top. */
export interface RowPart<R> {
  kind: "part";
  groupId: number;
  row: R;
  top: number;
  bottom: number;
  /** A part after the first: it opens with the continuation line. */
  continued: boolean;
  /** A part before the last: its lower edge is marked as cut. */
  continues: boolean;
}

/** A row of a page: whole, or a part of one. */
export type PageRow<R> = R | RowPart<R>;

export function isPart<R extends { kind: string }>(row: PageRow<R>): row is RowPart<R> {
  return row.kind === "part";
}

/** The whole row that a page row draws (itself, or the row a part belongs to). */
export function wholeRow<R extends { kind: string }>(row: PageRow<R>): R {
  return isPart(row) ? row.row : row;
}

/** The continuation line above a part after the first, and the edge below a part before the last, in pixels. */
export const PART_CONTINUED_HEIGHT = 18;
export const PART_EDGE_HEIGHT = 2;

/** What a part takes on the page: its slice and the marks around it. */
export function partHeight(part: Pick<RowPart<unknown>, "top" | "bottom" | "continued" | "continues">): number {
  return part.bottom - part.top + (part.continued ? PART_CONTINUED_HEIGHT : 0) + (part.continues ? PART_EDGE_HEIGHT : 0);
}

/** A row's slices (from `splitRow`) as the parts a page draws. */
export function partsOf<R extends { groupId: number }>(row: R, slices: readonly { top: number; bottom: number }[]): RowPart<R>[] {
  return slices.map((slice, k) => ({
    kind: "part",
    groupId: row.groupId,
    row,
    top: slice.top,
    bottom: slice.bottom,
    continued: k > 0,
    continues: k < slices.length - 1,
  }));
}

/** Where tall rows may be cut, by row index: the offsets from the row's top that fall between its lines. */
export type RowCuts = ReadonlyMap<number, readonly number[]>;
export const NO_CUTS: RowCuts = new Map();

/** Rows at least this high are looked at for their cuts; lower ones fit the room of every page with their header. */
export const CUT_ROWS_FROM_HEIGHT = 300;

/**
 * The lowest place to end a part that starts at `top` and may reach down to
 * `limit`: the last cut between lines in that span, or none.
 */
export function lastCutWithin(cuts: readonly number[], top: number, limit: number): number | undefined {
  let found: number | undefined;
  for (const cut of cuts) {
    if (cut > limit) break;
    if (cut > top) found = cut;
  }
  return found;
}

/**
 * The parts of a row of `height`, the first in `firstRoom` and each further
 * one in `room` (the room of a whole page), ended at the cuts between its
 * lines; where no line ends within a part's room (a line higher than a page),
 * the part is cut at its room so that the row still ends. Every part except
 * the last fills as much of its room as whole lines allow.
 */
export function splitRow(
  height: number,
  cuts: readonly number[],
  firstRoom: number,
  room: number,
): { top: number; bottom: number }[] {
  const parts: { top: number; bottom: number }[] = [];
  let top = 0;
  let available = firstRoom;
  for (;;) {
    const continued = parts.length > 0;
    const mark = continued ? PART_CONTINUED_HEIGHT : 0;
    if (height - top <= available - mark) {
      parts.push({ top, bottom: height });
      return parts;
    }
    const limit = top + available - mark - PART_EDGE_HEIGHT;
    const bottom = lastCutWithin(cuts, top, limit) ?? Math.max(limit, top + 1);
    parts.push({ top, bottom });
    top = bottom;
    available = room;
  }
}

/**
 * Where a row's lines end, as offsets from the row's top in the page's own
 * pixels: every place between two lines of every cell (a line here is one
 * line box of text), sorted. `scale` is the drawn size of one page pixel.
 */
export function lineCuts(row: Element, scale = 1): number[] {
  const origin = row.getBoundingClientRect().top;
  const lines: { top: number; bottom: number }[] = [];
  const walker = row.ownerDocument.createTreeWalker(row, NodeFilter.SHOW_TEXT);
  const range = row.ownerDocument.createRange();
  while (walker.nextNode()) {
    const text = walker.currentNode;
    if (!text.textContent?.trim()) continue;
    range.selectNodeContents(text);
    for (const rect of Array.from(range.getClientRects())) {
      if (rect.height > 0) lines.push({ top: (rect.top - origin) / scale, bottom: (rect.bottom - origin) / scale });
    }
  }
  return cutsBetween(lines);
}

/**
 * The places between lines: below a line that no line of another cell spans,
 * halfway to the next line down, which leaves a line the most room on either
 * side should the drawn row sit a pixel off the measured one.
 */
export function cutsBetween(lines: readonly { top: number; bottom: number }[]): number[] {
  const sorted = [...lines].sort((a, b) => a.top - b.top);
  const cuts = new Set<number>();
  for (const line of sorted) {
    const end = line.bottom;
    if (sorted.some((other) => other.top < end - 0.5 && other.bottom > end + 0.5)) continue;
    const below = sorted.filter((other) => other.top >= end - 0.5).map((other) => other.top);
    const next = below.length > 0 ? Math.min(...below) : end;
    cuts.add(Math.round((end + Math.max(next, end)) / 2));
  }
  return [...cuts].sort((a, b) => a - b);
}
