import { describe, expect, it, vi } from "vitest";
import {
  CHARACTER_BLOCK_HEIGHT,
  CONTINUITY_PAGE_ROOM,
  COSTUME_SHEET_PAGE_ROOM,
  COSTUME_SHEET_TOP_BOX_HEIGHT,
  numberAcross,
  paginateContinuityList,
  paginateCostumeSheet,
  paginateRows,
  type PrintPage,
} from "./paginate";
import { isPart, partHeight } from "./row-parts";
import { assignment, costume, day, document, entry } from "./test-fixtures";

/** Rows written as "H1" (header of group 1), "B1" (costume box), "S1" (scene of group 1). */
function rows(spec: string) {
  return spec.split(" ").map((code, index) => ({
    kind: code[0] === "H" ? "day-header" : code[0] === "B" ? "costume-box" : "scene",
    groupId: Number(code.slice(1)),
    index,
  }));
}

/** Each page's rows by index; a part of a row as "index:top-bottom". */
const pageIndexes = (pages: PrintPage<{ kind: string; index: number }>[]) =>
  pages.map((page) => page.rows.map((row) => (isPart(row) ? `${row.row.index}:${row.top}-${row.bottom}` : row.index)));

describe("paginateRows", () => {
  it.each([
    ["a row that exactly fills the room stays", "S0 S0 S0", [60, 40, 1], 0, {}, [[0, 1], [2]], []],
    ["a header moves on with its first row though it would fit alone", "S0 H1 S1", [15, 30, 65], 0, {}, [[0], [1, 2]], []],
    ["a costume box moves on with its scene", "S1 S1 B1 S1", [40, 30, 20, 40], 0, {}, [[0, 1], [2, 3]], []],
    [
      "a header whose next row is of another group stands alone, at the bottom if need be",
      "S0 H1 H2 S2",
      [60, 30, 20, 50],
      0,
      {},
      [[0, 1], [2, 3]],
      [],
    ],
    [
      "a header that no page holds with its first row goes with the row's first part; the rest goes on",
      "S0 H1 S1 S1",
      [10, 30, 80, 5],
      0,
      { 2: [15, 30, 45, 60, 75] },
      [[0, 1, "2:0-45"], ["2:45-80", 3]],
      [],
    ],
    [
      "a row higher than a page is cut between its lines over as many pages as it needs",
      "S0 S0 S0",
      [10, 250, 10],
      0,
      { 1: [20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240] },
      [[0, "1:0-80"], ["1:80-160"], ["1:160-240"], ["1:240-250", 2]],
      [],
    ],
    [
      "a row without a line end within a page (one line higher than a page) is cut where the page ends",
      "S0",
      [150],
      0,
      {},
      [["0:0-98"], ["0:98-150"]],
      ["[paginateRows] A line of a row higher than a page is cut: no line ends within 100px"],
    ],
    [
      "on an empty first page a row above its reduced room begins there rather than leave the page empty",
      "S0 S0",
      [80, 10],
      30,
      { 0: [20, 40, 60] },
      [["0:0-60"], ["0:60-80", 1]],
      [],
    ],
    ["after other rows, a row that a whole page holds moves on whole", "S0 S0 S0", [10, 80, 10], 30, {}, [[0], [1, 2]], []],
    ["the reduced room holds only on the first page", "S0 S0 S0 S0", [70, 50, 50, 1], 30, {}, [[0], [1, 2], [3]], []],
    ["no rows, no pages", "", [], 0, {}, [], []],
  ] as [string, string, number[], number, Record<number, number[]>, (number | string)[][], string[]][])(
    "%s",
    (_what, spec, heights, offset, cuts, expected, warnings) => {
    const warn = vi.fn();
    const rowCuts = new Map(Object.entries(cuts).map(([index, at]) => [Number(index), at]));
    const pages = paginateRows(spec === "" ? [] : rows(spec), heights, 100, 1, offset, warn, rowCuts);
    expect(pageIndexes(pages)).toEqual(expected);
    expect(warn.mock.calls.map((call) => call[0])).toEqual(warnings);
    },
  );

  // A row taller than a page is drawn in parts; its first part is not a line or two squeezed under
  // rows that fill most of a page. Lines end every 10 px in these rows.
  const LINES = Array.from({ length: 40 }, (_, k) => (k + 1) * 10);
  it.each([
    ["after rows that leave a sliver, the tall row begins on the next page", "S0 S0 S0", [70, 250, 10], 0, 1, [[0], ["1:0-90"], ["1:90-170"], ["1:170-250"], [2]]],
    ["one pixel short of room for a real first part is a sliver", "S0 S0 S0", [41, 250, 10], 0, 1, [[0], ["1:0-90"], ["1:90-170"], ["1:170-250"], [2]]],
    ["with room for a real first part, it begins on the page", "S0 S0 S0", [40, 250, 10], 0, 1, [[0, "1:0-50"], ["1:50-130"], ["1:130-210"], ["1:210-250", 2]]],
    ["a header moves on with the tall row's first part when the two leave it a sliver", "S0 H1 S1", [30, 20, 250], 0, 2, [[0], [1, "2:0-70"], ["2:70-150"], ["2:150-230"], ["2:230-250"]]],
    ["a header stays with a real first part under it", "S0 H1 S1", [20, 20, 250], 0, 2, [[0, 1, "2:0-50"], ["2:50-130"], ["2:130-210"], ["2:210-250"]]],
    ["the reduced room of the first page counts: a sliver there moves on too", "S0 S0", [10, 250], 40, 1, [[0], ["1:0-90"], ["1:90-170"], ["1:170-250"]]],
    ["an empty first page is not left empty, however little room its block leaves", "S0", [250], 60, 0, [["0:0-30"], ["0:30-110"], ["0:110-190"], ["0:190-250"]]],
  ] as [string, string, number[], number, number, (number | string)[][]][])("%s", (_what, spec, heights, offset, tall, expected) => {
    const pages = paginateRows(rows(spec), heights, 100, 1, offset, vi.fn(), new Map([[tall, LINES]]));
    expect(pageIndexes(pages)).toEqual(expected);
  });

  // What a part takes is what the page has room for: its slice, the continuation line, the cut edge.
  it("fills no page beyond its room when a row is in parts", () => {
    const cuts = new Map([[1, Array.from({ length: 60 }, (_, k) => 13 + k * 15)]]);
    const pages = paginateRows(rows("S0 S0 S0"), [30, 900, 40], 100, 1, 0, vi.fn(), cuts);
    for (const page of pages) {
      const used = page.rows.reduce((sum, row) => sum + (isPart(row) ? partHeight(row) : [30, 900, 40][row.index]), 0);
      expect(used).toBeLessThanOrEqual(100);
    }
    const parts = pages.flatMap((page) => page.rows.filter(isPart));
    expect(parts[0].top).toBe(0);
    expect(parts.at(-1)!.bottom).toBe(900);
    parts.slice(1).forEach((part, k) => expect(part.top).toBe(parts[k].bottom));
    expect(parts.slice(0, -1).every((part) => cuts.get(1)!.includes(part.bottom))).toBe(true);
  });

  it("numbers pages from the first page number, each with the last number as total", () => {
    const pages = paginateRows(rows("S0 S0 S0"), [90, 90, 90], 100, 5);
    expect(pages.map((page) => `${page.pageNumber} / ${page.totalPages}`)).toEqual(["5 / 7", "6 / 7", "7 / 7"]);
  });

  it("refuses heights that do not belong to the rows", () => {
    expect(() => paginateRows(rows("S0 S0"), [10], 100, 1)).toThrow(/2 rows but 1 heights/);
  });
});

describe("paginateContinuityList", () => {
  const doc = document([day(1, [1, 2])]);
  // Rows: the day header, scene 1, scene 2.
  it.each([
    ["the character block leaves the first page its room less the block", [10, CONTINUITY_PAGE_ROOM - CHARACTER_BLOCK_HEIGHT - 20, 10], [3]],
    ["one pixel more pushes the last row on", [10, CONTINUITY_PAGE_ROOM - CHARACTER_BLOCK_HEIGHT - 20, 11], [2, 1]],
  ])("%s", (_what, heights, rowsPerPage) => {
    const pages = paginateContinuityList([doc], 0, heights, 1);
    expect(pages.map((page) => page.rows.length)).toEqual(rowsPerPage);
  });

  it("gives no pages for an index outside the list", () => {
    expect(paginateContinuityList([doc], 1, [1, 1, 1], 1)).toEqual([]);
  });
});

describe("paginateCostumeSheet", () => {
  const firstRoom = COSTUME_SHEET_PAGE_ROOM - COSTUME_SHEET_TOP_BOX_HEIGHT - CHARACTER_BLOCK_HEIGHT;
  const dayRoom = COSTUME_SHEET_PAGE_ROOM - COSTUME_SHEET_TOP_BOX_HEIGHT;
  const A = costume(1, "A");
  const B = costume(2, "B");
  // Day 1: scenes 1, 2; day 2: scenes 3, 4 (B, then A: a box before scene 4); unassigned: scene 5.
  const doc = document([day(1, [1, 2]), day(2, [3, 4])], [entry(5)], {
    costumes: [A, B],
    assignments: [assignment(1, 1), assignment(3, 2), assignment(4, 1)],
  });

  const describePages = (heights: number[]) =>
    paginateCostumeSheet([doc], 0, heights, 3).map((page) => ({
      number: page.pageNumber,
      day: page.storyDay?.day_number ?? "unassigned",
      rows: page.rows.length,
      box: page.showPhotoBox,
      top: page.topRun?.costume.name ?? null,
      cont: page.isContinuation,
      first: page.isFirstPage,
    }));

  // Rows in group order, each day's top box first: T S1 S2 | T S3 B S4 | T S5.
  const BOX = COSTUME_SHEET_TOP_BOX_HEIGHT;

  it("starts a page for every day and for the unassigned scenes, numbering on", () => {
    expect(describePages([BOX, 10, 10, BOX, 10, 10, 10, BOX, 10])).toEqual([
      { number: 3, day: 1, rows: 3, box: true, top: "A", cont: false, first: true },
      { number: 4, day: 2, rows: 4, box: true, top: "B", cont: false, first: false },
      { number: 5, day: "unassigned", rows: 2, box: true, top: null, cont: false, first: false },
    ]);
  });

  it("gives the character's first page and each day's first page the room left by their blocks", () => {
    const fits = describePages([BOX, firstRoom - 10, 10, BOX, dayRoom - 20, 10, 10, BOX, 10]);
    expect(fits.map((page) => page.rows)).toEqual([3, 4, 2]);

    const overflows = describePages([BOX, firstRoom - 10, 11, BOX, dayRoom - 20, 10, 11, BOX, 10]);
    expect(overflows).toEqual([
      { number: 3, day: 1, rows: 2, box: true, top: "A", cont: false, first: true },
      { number: 4, day: 1, rows: 1, box: false, top: null, cont: true, first: false },
      { number: 5, day: 2, rows: 2, box: true, top: "B", cont: false, first: false },
      // The costume box stays with its scene on the continuation page.
      { number: 6, day: 2, rows: 2, box: false, top: null, cont: true, first: false },
      { number: 7, day: "unassigned", rows: 2, box: true, top: null, cont: false, first: false },
    ]);
  });

  it("a top box that grows with a long description takes the room it needs from its page", () => {
    const usual = describePages([BOX, 300, 250, BOX, 10, 10, 10, BOX, 10]);
    expect(usual[0].rows).toBe(3);
    const grown = describePages([BOX + 100, 300, 250, BOX, 10, 10, 10, BOX, 10]);
    expect(grown.slice(0, 2).map((page) => page.rows)).toEqual([2, 1]);
  });

  it("leaves the total to the export and has no pages outside the list", () => {
    expect(paginateCostumeSheet([doc], 0, [1, 1, 1, 1, 1, 1, 1, 1, 1], 1).every((page) => page.totalPages === 0)).toBe(true);
    expect(paginateCostumeSheet([doc], 2, [], 1)).toEqual([]);
    expect(paginateCostumeSheet([document([])], 0, [], 1)).toEqual([]);
  });
});

describe("numberAcross", () => {
  it("gives every page of joined documents the total of all their pages", () => {
    const first = paginateRows(rows("S0 S0"), [90, 90], 100, 1);
    const second = paginateRows(rows("S0 S0 S0"), [90, 90, 90], 100, first.length + 1);
    const joined = numberAcross([first, second]);
    expect(joined.flat().map((page) => `${page.pageNumber} / ${page.totalPages}`)).toEqual([
      "1 / 5",
      "2 / 5",
      "3 / 5",
      "4 / 5",
      "5 / 5",
    ]);
  });
});
