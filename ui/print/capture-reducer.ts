// The phases of one PDF export: measure a character's rows, paginate, let the
// caller paint the pages, capture them, then the next character or the end.
// An action that does not fit the phase is ignored, so a late frame or a
// repeated callback cannot move an export backwards.

import type { RowCuts } from "./row-parts";

export type CapturePhase<P> =
  | { tag: "idle" }
  | { tag: "measuring"; charIndex: number }
  | { tag: "paginated"; charIndex: number; allPages: P[][] }
  | { tag: "capturing"; charIndex: number; allPages: P[][] }
  | { tag: "done" }
  | { tag: "error"; message: string };

export type CaptureAction<P> =
  | { type: "START" }
  | { type: "MEASURE_NEXT"; charIndex: number }
  | { type: "PAGINATED"; charIndex: number; allPages: P[][] }
  | { type: "PAINTED" }
  | { type: "ADVANCE"; charIndex: number }
  | { type: "FINISH" }
  | { type: "ERROR"; message: string };

export const IDLE: CapturePhase<never> = { tag: "idle" };

export function captureReducer<P>(phase: CapturePhase<P>, action: CaptureAction<P>): CapturePhase<P> {
  switch (action.type) {
    case "START":
      return phase.tag === "idle" ? { tag: "measuring", charIndex: 0 } : phase;
    case "MEASURE_NEXT":
      return phase.tag === "measuring" ? { tag: "measuring", charIndex: action.charIndex } : phase;
    case "PAGINATED":
      return phase.tag === "measuring"
        ? { tag: "paginated", charIndex: action.charIndex, allPages: action.allPages }
        : phase;
    case "PAINTED":
      return phase.tag === "paginated"
        ? { tag: "capturing", charIndex: phase.charIndex, allPages: phase.allPages }
        : phase;
    case "ADVANCE":
      return phase.tag === "capturing" ? { tag: "measuring", charIndex: action.charIndex } : phase;
    case "FINISH":
      return { tag: "done" };
    case "ERROR":
      return { tag: "error", message: action.message };
  }
}

export type CaptureMode = "combined" | "separate";

export type PaginateChar<P> = (charIndex: number, heights: number[], firstPageNumber: number, cuts: RowCuts) => P[];

/**
 * What follows the measuring of character `charIndex`: in separate mode its
 * pages, numbered 1 … n, are the whole document; in combined mode they join
 * the pages of the characters before it, numbered on from them, and after the
 * last character every page learns the total of all.
 */
export function afterMeasured<P extends { totalPages: number }>(
  mode: CaptureMode,
  charIndex: number,
  charCount: number,
  heights: number[],
  accumulated: readonly P[][],
  paginateChar: PaginateChar<P>,
  cuts: RowCuts = new Map(),
): { accumulated: P[][]; action: CaptureAction<P> } {
  if (mode === "separate") {
    const pages = paginateChar(charIndex, heights, 1, cuts);
    const numbered = pages.map((page) => ({ ...page, totalPages: pages.length }));
    return { accumulated: [], action: { type: "PAGINATED", charIndex, allPages: [numbered] } };
  }
  const before = accumulated.reduce((sum, list) => sum + list.length, 0);
  const lists = [...accumulated, paginateChar(charIndex, heights, before + 1, cuts)];
  if (charIndex < charCount - 1) {
    return { accumulated: lists, action: { type: "MEASURE_NEXT", charIndex: charIndex + 1 } };
  }
  const total = before + lists[lists.length - 1].length;
  const allPages = lists.map((list) => list.map((page) => ({ ...page, totalPages: total })));
  return { accumulated: [], action: { type: "PAGINATED", charIndex: 0, allPages } };
}
