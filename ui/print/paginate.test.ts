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
} from "./paginate";
import { assignment, costume, day, document, entry } from "./test-fixtures";

/** Rows written as "H1" (header of group 1), "B1" (costume box), "S1" (scene of group 1). */
function rows(spec: string) {
  return spec.split(" ").map((code, index) => ({
    kind: code[0] === "H" ? "day-header" : code[0] === "B" ? "costume-box" : "scene",
    groupId: Number(code.slice(1)),
    index,
  }));
}

const pageIndexes = (pages: { rows: { index: number }[] }[]) => pages.map((page) => page.rows.map((row) => row.index));

describe("paginateRows", () => {
  it.each([
    ["a row that exactly fills the room stays", "S0 S0 S0", [60, 40, 1], 0, [[0, 1], [2]], []],
    ["a header moves on with its first row though it would fit alone", "S0 H1 S1", [15, 30, 65], 0, [[0], [1, 2]], []],
    ["a costume box moves on with its scene", "S1 S1 B1 S1", [40, 30, 20, 40], 0, [[0, 1], [2, 3]], []],
    [
      "a header whose next row is of another group stands alone, at the bottom if need be",
      "S0 H1 H2 S2",
      [60, 30, 20, 50],
      0,
      [[0, 1], [2, 3]],
      [],
    ],
    [
      "a header with its first row higher than a page gets a page of its own",
      "S0 H1 S1 S1",
      [10, 50, 60, 5],
      0,
      [[0], [1, 2], [3]],
      ["[paginateRows] Atomic unit (header + first row) exceeds page height: 110px > 100px"],
    ],
    [
      "a single row higher than a page gets a page of its own",
      "S0 S0 S0",
      [10, 120, 10],
      0,
      [[0], [1], [2]],
      ["[paginateRows] Single row exceeds page height: 120px > 100px"],
    ],
    [
      "on an empty first page a row above its reduced room takes that page itself",
      "S0 S0",
      [80, 10],
      30,
      [[0], [1]],
      ["[paginateRows] Single row exceeds page height: 80px > 70px"],
    ],
    [
      "after other rows it takes the second page, and the rest start on the third",
      "S0 S0 S0",
      [10, 80, 10],
      30,
      [[0], [1], [2]],
      ["[paginateRows] Single row exceeds page height: 80px > 70px"],
    ],
    ["the reduced room holds only on the first page", "S0 S0 S0 S0", [70, 50, 50, 1], 30, [[0], [1, 2], [3]], []],
    ["no rows, no pages", "", [], 0, [], []],
  ])("%s", (_what, spec, heights, offset, expected, warnings) => {
    const warn = vi.fn();
    const pages = paginateRows(spec === "" ? [] : rows(spec), heights, 100, 1, offset, warn);
    expect(pageIndexes(pages)).toEqual(expected);
    expect(warn.mock.calls.map((call) => call[0])).toEqual(warnings);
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

  it("starts a page for every day and for the unassigned scenes, numbering on", () => {
    // Rows in group order: S1 S2 | S3 B S4 | S5; all fit easily.
    expect(describePages([10, 10, 10, 10, 10, 10])).toEqual([
      { number: 3, day: 1, rows: 2, box: true, top: "A", cont: false, first: true },
      { number: 4, day: 2, rows: 3, box: true, top: "B", cont: false, first: false },
      { number: 5, day: "unassigned", rows: 1, box: true, top: null, cont: false, first: false },
    ]);
  });

  it("gives the character's first page and each day's first page the room left by their blocks", () => {
    const fits = describePages([firstRoom - 10, 10, dayRoom - 20, 10, 10, 10]);
    expect(fits.map((page) => page.rows)).toEqual([2, 3, 1]);

    const overflows = describePages([firstRoom - 10, 11, dayRoom - 20, 10, 11, 10]);
    expect(overflows).toEqual([
      { number: 3, day: 1, rows: 1, box: true, top: "A", cont: false, first: true },
      { number: 4, day: 1, rows: 1, box: false, top: null, cont: true, first: false },
      { number: 5, day: 2, rows: 1, box: true, top: "B", cont: false, first: false },
      // The costume box stays with its scene on the continuation page.
      { number: 6, day: 2, rows: 2, box: false, top: null, cont: true, first: false },
      { number: 7, day: "unassigned", rows: 1, box: true, top: null, cont: false, first: false },
    ]);
  });

  it("leaves the total to the export and has no pages outside the list", () => {
    expect(paginateCostumeSheet([doc], 0, [1, 1, 1, 1, 1, 1], 1).every((page) => page.totalPages === 0)).toBe(true);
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
