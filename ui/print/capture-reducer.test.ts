import { describe, expect, it } from "vitest";
import { afterMeasured, type CaptureAction, type CapturePhase, captureReducer } from "./capture-reducer";

type Page = { n: number };
const pages: Page[][] = [[{ n: 1 }], [{ n: 2 }, { n: 3 }]];

const idle: CapturePhase<Page> = { tag: "idle" };
const measuring: CapturePhase<Page> = { tag: "measuring", charIndex: 1 };
const paginated: CapturePhase<Page> = { tag: "paginated", charIndex: 0, allPages: pages };
const capturing: CapturePhase<Page> = { tag: "capturing", charIndex: 0, allPages: pages };
const done: CapturePhase<Page> = { tag: "done" };
const failed: CapturePhase<Page> = { tag: "error", message: "Error: disk full" };

const start: CaptureAction<Page> = { type: "START" };
const measureNext: CaptureAction<Page> = { type: "MEASURE_NEXT", charIndex: 2 };
const paginatedAction: CaptureAction<Page> = { type: "PAGINATED", charIndex: 0, allPages: pages };
const painted: CaptureAction<Page> = { type: "PAINTED" };
const advance: CaptureAction<Page> = { type: "ADVANCE", charIndex: 1 };
const finish: CaptureAction<Page> = { type: "FINISH" };
const error: CaptureAction<Page> = { type: "ERROR", message: "Error: boom" };

describe("captureReducer", () => {
  // [phase, action, expected next phase]; "same" leaves the phase as it was.
  const table: [CapturePhase<Page>, CaptureAction<Page>, CapturePhase<Page> | "same"][] = [
    [idle, start, { tag: "measuring", charIndex: 0 }],
    [idle, measureNext, "same"],
    [idle, paginatedAction, "same"],
    [idle, painted, "same"],
    [idle, advance, "same"],
    [measuring, start, "same"],
    [measuring, measureNext, { tag: "measuring", charIndex: 2 }],
    [measuring, paginatedAction, { tag: "paginated", charIndex: 0, allPages: pages }],
    [measuring, painted, "same"],
    [measuring, advance, "same"],
    [paginated, start, "same"],
    [paginated, measureNext, "same"],
    [paginated, paginatedAction, "same"],
    [paginated, painted, { tag: "capturing", charIndex: 0, allPages: pages }],
    [paginated, advance, "same"],
    [capturing, start, "same"],
    [capturing, painted, "same"],
    [capturing, paginatedAction, "same"],
    [capturing, advance, { tag: "measuring", charIndex: 1 }],
    [done, start, "same"],
    [done, advance, "same"],
    [failed, start, "same"],
    [failed, painted, "same"],
  ];

  it.each(table)("%j + %j", (phase, action, expected) => {
    const next = captureReducer(phase, action);
    if (expected === "same") expect(next).toBe(phase);
    else expect(next).toEqual(expected);
  });

  it.each([idle, measuring, paginated, capturing, done, failed])("FINISH ends %j", (phase) => {
    expect(captureReducer(phase, finish)).toEqual({ tag: "done" });
  });

  it.each([idle, measuring, paginated, capturing, done, failed])("ERROR ends %j with the message", (phase) => {
    expect(captureReducer(phase, error)).toEqual({ tag: "error", message: "Error: boom" });
  });

  it("walks a separate export of two characters from start to end", () => {
    const actions: CaptureAction<Page>[] = [
      start,
      { type: "PAGINATED", charIndex: 0, allPages: [pages[0]] },
      painted,
      { type: "ADVANCE", charIndex: 1 },
      { type: "PAGINATED", charIndex: 1, allPages: [pages[1]] },
      painted,
      finish,
    ];
    const tags = [] as string[];
    actions.reduce<CapturePhase<Page>>((phase, action) => {
      const next = captureReducer(phase, action);
      tags.push(next.tag === "idle" || next.tag === "done" || next.tag === "error" ? next.tag : `${next.tag}:${next.charIndex}`);
      return next;
    }, idle);
    expect(tags).toEqual(["measuring:0", "paginated:0", "capturing:0", "measuring:1", "paginated:1", "capturing:1", "done"]);
  });
});

describe("afterMeasured", () => {
  type P = { pageNumber: number; totalPages: number; char: number };
  // A character of n pages, numbered from the first page number it is given.
  const pageCounts = [2, 0, 3];
  const paginate = (charIndex: number, _heights: number[], first: number): P[] =>
    Array.from({ length: pageCounts[charIndex] }, (_, k) => ({ pageNumber: first + k, totalPages: 0, char: charIndex }));

  it("numbers separate documents 1 … n each, with their own total", () => {
    const step = afterMeasured<P>("separate", 2, 3, [], [], paginate);
    expect(step.action).toEqual({
      type: "PAGINATED",
      charIndex: 2,
      allPages: [[1, 2, 3].map((n) => ({ pageNumber: n, totalPages: 3, char: 2 }))],
    });
  });

  it("runs the numbers of a combined document across characters, an empty one included", () => {
    let accumulated: P[][] = [];
    const actions: CaptureAction<P>[] = [];
    for (let i = 0; i < 3; i++) {
      const step = afterMeasured<P>("combined", i, 3, [], accumulated, paginate);
      accumulated = step.accumulated;
      actions.push(step.action);
    }
    expect(actions.slice(0, 2)).toEqual([
      { type: "MEASURE_NEXT", charIndex: 1 },
      { type: "MEASURE_NEXT", charIndex: 2 },
    ]);
    const last = actions[2];
    expect(last.type).toBe("PAGINATED");
    if (last.type !== "PAGINATED") return;
    expect(last.charIndex).toBe(0);
    expect(last.allPages.map((list) => list.map((page) => `${page.pageNumber} / ${page.totalPages}`))).toEqual([
      ["1 / 5", "2 / 5"],
      [],
      ["3 / 5", "4 / 5", "5 / 5"],
    ]);
    expect(accumulated).toEqual([]);
  });

  it("finishes a combined document of one character at once", () => {
    const step = afterMeasured<P>("combined", 0, 1, [], [], paginate);
    expect(step.action).toMatchObject({ type: "PAGINATED", charIndex: 0 });
  });
});
