// The scene table's column widths: each column's width and whether it is
// collapsed to a narrow strip, kept while the table exists. The shorthand
// column is as wide as its longest common label.

import { useState } from "react";
import type { TextKey } from "../base/i18n/en";
import { initialColumnWidths, sceneTableColumns } from "./scene-table-columns";

const COLLAPSED_WIDTH = 12;

export interface SceneColumnWidths {
  widths: number[];
  /** The width to go back to when a collapsed column expands. */
  expanded: number[];
  collapsed: ReadonlySet<number>;
}

const minWidthOf = (col: number) => sceneTableColumns[col]?.minWidthPx ?? 48;

/** Collapsing remembers the width to come back to; expanding takes it, never below the column's least width. */
export function toggleCollapse(state: SceneColumnWidths, col: number): SceneColumnWidths {
  const widths = [...state.widths];
  const expanded = [...state.expanded];
  const collapsed = new Set(state.collapsed);
  if (collapsed.delete(col)) {
    widths[col] = Math.max(expanded[col], minWidthOf(col));
  } else {
    expanded[col] = Math.max(widths[col], minWidthOf(col));
    widths[col] = COLLAPSED_WIDTH;
    collapsed.add(col);
  }
  return { widths, expanded, collapsed };
}

export function useSceneColumnWidths() {
  const [state, setState] = useState<SceneColumnWidths>(() => {
    const widths = initialColumnWidths();
    return { widths, expanded: [...widths], collapsed: new Set() };
  });
  return { ...state, toggle: (col: number) => setState((current) => toggleCollapse(current, col)) };
}

const SHORTHAND_FONT =
  '14px ui-monospace, SFMono-Regular, Menlo, Monaco, Consolas, "Liberation Mono", "Courier New", monospace';
let measuring: CanvasRenderingContext2D | null | undefined;

/**
 * Wide enough for the common labels of the language (INT, EXT, INT/EXT and
 * EXT/DAY) plus the cell's marks; longer labels scroll inside the cell.
 */
export function shorthandColumnWidth(translate: (key: TextKey) => string): number {
  const texts = [
    translate("shorthand_INT"),
    translate("shorthand_EXT"),
    translate("shorthand_INT/EXT"),
    `${translate("shorthand_EXT")}/${translate("shorthand_DAY")}`,
  ];
  if (measuring === undefined) measuring = document.createElement("canvas").getContext("2d");
  if (!measuring) return Math.ceil(Math.max(...texts.map((text) => text.length)) * 8.4) + 40;
  measuring.font = SHORTHAND_FONT;
  return Math.ceil(Math.max(...texts.map((text) => measuring!.measureText(text).width))) + 40;
}
