// Cutting a measured document into fixed pages. The rows were measured once,
// off screen, with the components and widths of the pages; from here on it is
// arithmetic over their heights: no layout, no reflow.

import type { StoryDay } from "../base/api/types";
import {
  A4_LONG_SIDE_PX,
  buildCostumeSheetGroups,
  continuityListRows,
  type CostumeRun,
  keepsWithNext,
  sheetGroupRows,
  LANDSCAPE_HEIGHT_PX,
  PAGE_PADDING,
  type PrintDocument,
  type PrintRow,
} from "./page-model";
import { NO_CUTS, type PageRow, partHeight, partsOf, type RowCuts, splitRow } from "./row-parts";

export interface PrintPage<R> {
  /** The rows on the page, in order; a row taller than a page is on several pages in parts. */
  rows: PageRow<R>[];
  pageNumber: number;
  /** The number of the document's last page; an export that joins documents sets it for all of them. */
  totalPages: number;
}

export interface SheetPage extends PrintPage<PrintRow> {
  /** The story day, or null for the scenes without one. */
  storyDay: StoryDay | null;
  /** The page opens its story day: the day's top box (or its first part) is its first row. */
  showPhotoBox: boolean;
  /** The day's first costume, on the day's first page only. */
  topRun: CostumeRun | null;
  /** A later page of the same story day. */
  isContinuation: boolean;
  /** The character's first page, which carries the character block. */
  isFirstPage: boolean;
}

// The blocks around the rows of a fixed page, in pixels. The pages draw them at
// exactly these heights, so the room the paginator counts on is the room on
// the page whatever the font does.
export const PAGE_HEADER_HEIGHT = 32; // the header line, its rule and the 8 below it
export const PAGE_FOOTER_HEIGHT = 30; // the 8 above the rule, the rule and the page number
export const TABLE_HEADER_HEIGHT = 26;
// Rows are measured inside one long table; on a page the first row meets the
// table header's border and the last the table's edge, which can add a pixel.
const TABLE_EDGE_ALLOWANCE = 1;
export const CHARACTER_BLOCK_HEIGHT = 56; // title, actor, rule and the 10 below it
export const DAY_BAR_HEIGHT = 28;
export const COSTUME_SHEET_TOP_BOX_HEIGHT = 292; // a 7.5 cm box and the 8 below it, as long as its text fits
export const OVERVIEW_TITLE_BLOCK_HEIGHT = 40;

const PORTRAIT_CONTENT_HEIGHT = A4_LONG_SIDE_PX - PAGE_PADDING.top - PAGE_PADDING.bottom;
const LANDSCAPE_CONTENT_HEIGHT = LANDSCAPE_HEIGHT_PX - PAGE_PADDING.top - PAGE_PADDING.bottom;
const TABLE_PAGE_CHROME = PAGE_HEADER_HEIGHT + TABLE_HEADER_HEIGHT + TABLE_EDGE_ALLOWANCE + PAGE_FOOTER_HEIGHT;

/** Room for rows on each kind of page; some pages carry a block above the table as well (the offsets above). */
export const CONTINUITY_PAGE_ROOM = PORTRAIT_CONTENT_HEIGHT - TABLE_PAGE_CHROME;
export const COSTUME_SHEET_PAGE_ROOM = PORTRAIT_CONTENT_HEIGHT - TABLE_PAGE_CHROME - DAY_BAR_HEIGHT;
export const OVERVIEW_PAGE_ROOM = LANDSCAPE_CONTENT_HEIGHT - TABLE_PAGE_CHROME;

export type Warn = (message: string) => void;

/** A row higher than this is not begun at the foot of a page that has other rows: its first part would be a line or two. */
const LEAST_FIRST_PART = 60;

/**
 * Distributes rows over pages of `pageHeight`, the first page having
 * `firstPageOffset` less. A group header (or a costume box) stays on the page
 * of the row after it when that row is of its group. A row (or a header with
 * its row) higher than the room is drawn in parts over as many pages as it
 * needs, each part ended between two of its lines (`cuts`, by row index);
 * following rows go on after its last part.
 */
export function paginateRows<R extends { kind: string; groupId: number }>(
  rows: readonly R[],
  heights: readonly number[],
  pageHeight: number,
  firstPageNumber: number,
  firstPageOffset = 0,
  warn: Warn = (message) => console.warn(message),
  cuts: RowCuts = NO_CUTS,
): PrintPage<R>[] {
  if (heights.length !== rows.length) {
    throw new Error(`paginateRows: ${rows.length} rows but ${heights.length} heights`);
  }
  const pages: PageRow<R>[][] = [];
  let current: PageRow<R>[] = [];
  let used = 0;
  let capacity = pageHeight - firstPageOffset;

  const closeCurrent = () => {
    if (current.length === 0) return;
    pages.push(current);
    current = [];
    used = 0;
    capacity = pageHeight;
  };

  // Row `index` in parts, after `lead` (its header, or nothing) on the page where it begins.
  const placeInParts = (index: number, lead: R[], leadHeight: number) => {
    const row = rows[index];
    const rowCuts = cuts.get(index) ?? [];
    if (current.length > 0 && capacity - used - leadHeight < LEAST_FIRST_PART) closeCurrent();
    const parts = splitRow(heights[index], rowCuts, capacity - used - leadHeight, pageHeight);
    if (parts.some((part, k) => k < parts.length - 1 && !rowCuts.includes(part.bottom))) {
      warn(`[paginateRows] A line of a row higher than a page is cut: no line ends within ${pageHeight}px`);
    }
    partsOf(row, parts).forEach((part, k) => {
      if (k === 0) current.push(...lead);
      current.push(part);
      used += (k === 0 ? leadHeight : 0) + partHeight(part);
      if (part.continues) closeCurrent();
    });
  };

  // Whole on this page, or on the next when this one has rows already; a row that the reduced
  // room of an empty first page cannot hold is not moved on, which would leave that page empty.
  const fitsWhole = (height: number) => height <= capacity || (current.length > 0 && height <= pageHeight);
  const placeWhole = (unit: R[], height: number) => {
    if (used + height > capacity) closeCurrent();
    current.push(...unit);
    used += height;
  };

  let i = 0;
  while (i < rows.length) {
    const row = rows[i];
    const next = rows[i + 1];
    const unit = keepsWithNext(row.kind) && next !== undefined && next.groupId === row.groupId ? [row, next] : [row];
    const height = unit.length === 2 ? heights[i] + heights[i + 1] : heights[i];
    if (fitsWhole(height)) {
      placeWhole(unit, height);
      i += unit.length;
    } else if (unit.length === 2 && heights[i] + LEAST_FIRST_PART <= pageHeight) {
      // The header goes with the first part of its row.
      placeInParts(i + 1, [row], heights[i]);
      i += 2;
    } else {
      // A row alone; a header or box that a page cannot hold together with a part of its row goes first.
      if (fitsWhole(heights[i])) placeWhole([row], heights[i]);
      else placeInParts(i, [], 0);
      i += 1;
    }
  }
  closeCurrent();

  const totalPages = firstPageNumber + pages.length - 1;
  return pages.map((pageRows, index) => ({ rows: pageRows, pageNumber: firstPageNumber + index, totalPages }));
}

/** The pages of one character's continuity list; the first carries the character block. */
export function paginateContinuityList(
  documents: readonly PrintDocument[],
  charIndex: number,
  heights: readonly number[],
  firstPageNumber: number,
  warn?: Warn,
  cuts: RowCuts = NO_CUTS,
): PrintPage<PrintRow>[] {
  const document = documents[charIndex];
  if (!document) return [];
  return paginateRows(
    continuityListRows(document),
    heights,
    CONTINUITY_PAGE_ROOM,
    firstPageNumber,
    CHARACTER_BLOCK_HEIGHT,
    warn,
    cuts,
  );
}

/**
 * The pages of one character's costume sheet. Every story day (and the
 * unassigned scenes) begins a page with the box of its first costume, which
 * is paginated as the first row of the day; the numbering runs on across
 * days. `heights` (and `cuts`) hold the rows of all groups, one group after
 * the other, each with its top box first. `totalPages` is left 0 for the
 * export to set.
 */
export function paginateCostumeSheet(
  documents: readonly PrintDocument[],
  charIndex: number,
  heights: readonly number[],
  firstPageNumber: number,
  warn?: Warn,
  cuts: RowCuts = NO_CUTS,
): SheetPage[] {
  const document = documents[charIndex];
  if (!document) return [];
  const groups = buildCostumeSheetGroups(document).map((group) => ({ group, rows: sheetGroupRows(group) }));
  const expected = groups.reduce((sum, { rows }) => sum + rows.length, 0);
  if (heights.length !== expected) {
    throw new Error(`paginateCostumeSheet: ${expected} rows but ${heights.length} heights`);
  }
  const pages: SheetPage[] = [];
  let nextNumber = firstPageNumber;
  let offset = 0;
  for (const { group, rows } of groups) {
    const groupHeights = heights.slice(offset, offset + rows.length);
    const groupCuts = new Map<number, readonly number[]>();
    for (const [index, rowCuts] of cuts) {
      if (index >= offset && index < offset + rows.length) groupCuts.set(index - offset, rowCuts);
    }
    offset += rows.length;
    const isCharacterStart = pages.length === 0;
    const firstPageOffset = isCharacterStart ? CHARACTER_BLOCK_HEIGHT : 0;
    const groupPages = paginateRows(rows, groupHeights, COSTUME_SHEET_PAGE_ROOM, nextNumber, firstPageOffset, warn, groupCuts);
    groupPages.forEach((page, j) => {
      pages.push({
        rows: page.rows,
        pageNumber: page.pageNumber,
        totalPages: 0,
        storyDay: group.storyDay,
        showPhotoBox: j === 0,
        topRun: j === 0 ? group.topRun : null,
        isContinuation: j > 0,
        isFirstPage: isCharacterStart && j === 0,
      });
      nextNumber = page.pageNumber + 1;
    });
  }
  return pages;
}

/** Sets every page's total to the number of pages across all the lists: the footers of one joined document. */
export function numberAcross<P extends { totalPages: number }>(pageLists: readonly (readonly P[])[]): P[][] {
  const total = pageLists.reduce((sum, list) => sum + list.length, 0);
  return pageLists.map((list) => list.map((page) => ({ ...page, totalPages: total })));
}
