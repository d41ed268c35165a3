// Measures the rows of a document once, off screen, with the components,
// widths and fonts of the pages: all rows in one hidden table of the pages'
// width and columns, laid out in a single pass, every row's height read after
// it. Rows in one table share their borders as they do on a page, and one
// table lays out far faster than a table per row. A row high enough to need
// more than a page also gives the places between its lines, where it may be cut.

import { useEffect, useRef } from "react";
import { useLatest } from "../base/lib/use-latest";
import {
  CONTINUITY_COLUMN_WIDTHS,
  COSTUME_SHEET_COLUMN_WIDTHS,
  LANDSCAPE_CONTENT_WIDTH_PX,
  OVERVIEW_COLUMN_WIDTHS,
  type OverviewRow,
  PORTRAIT_CONTENT_WIDTH_PX,
  type PrintRow,
} from "./page-model";
import { OverviewRowView, PrintColGroup, PrintRow as PrintRowView, type RowVariant } from "./print-rows";
import { PrintScope } from "./print-scope";
import { documentRoot, pc } from "./print-styles";
import { CUT_ROWS_FROM_HEIGHT, lineCuts, type RowCuts } from "./row-parts";

type OnMeasured = (heights: number[], cuts: RowCuts) => void;

/**
 * Calls `measure` with the container on the first animation frame after
 * mounting, once the fonts are ready, and only once per mounted measurer; an
 * unmount before then cancels it.
 */
function useMeasureOnce(onMeasured: OnMeasured, width: number) {
  const container = useRef<HTMLTableSectionElement>(null);
  const done = useRef(false);
  const callback = useLatest(onMeasured);

  useEffect(() => {
    if (done.current) return;
    let cancelled = false;
    const frame = requestAnimationFrame(() => {
      void document.fonts.ready.then(() => {
        const element = container.current;
        if (cancelled || done.current || !element) return;
        done.current = true;
        const scale = measuredScale(element, width);
        const blocks = Array.from(element.children);
        const heights = blocks.map((block) => Math.ceil(block.getBoundingClientRect().height / scale - 0.01));
        const cuts = new Map<number, number[]>();
        heights.forEach((height, index) => {
          if (height >= CUT_ROWS_FROM_HEIGHT) cuts.set(index, lineCuts(blocks[index], scale));
        });
        callback.current(heights, cuts);
      });
    });
    return () => {
      cancelled = true;
      cancelAnimationFrame(frame);
    };
  }, [width, callback]);

  return container;
}

/**
 * The drawn size of one page pixel, whatever zoom the interface has: from the
 * measuring box, whose width is set exactly (a table's own width may differ by
 * a fraction of a pixel, which adds up over a row higher than a page).
 */
export function measuredScale(inside: Element, width: number): number {
  const box = inside.closest("[data-print-measurer]") ?? inside;
  return box.getBoundingClientRect().width / width || 1;
}

export const hiddenContainer = (width: number) =>
  ({
    ...documentRoot,
    position: "absolute",
    left: -9999,
    top: 0,
    width,
    visibility: "hidden",
    pointerEvents: "none",
  }) as const;

interface RowMeasurerProps {
  rows: readonly PrintRow[];
  onMeasured: OnMeasured;
  variant?: RowVariant;
}

export function RowMeasurer({ rows, onMeasured, variant = "list" }: RowMeasurerProps) {
  const container = useMeasureOnce(onMeasured, PORTRAIT_CONTENT_WIDTH_PX);
  const widths = variant === "costume" ? COSTUME_SHEET_COLUMN_WIDTHS : CONTINUITY_COLUMN_WIDTHS;
  return (
    <PrintScope>
      <div aria-hidden data-print-measurer="" style={hiddenContainer(PORTRAIT_CONTENT_WIDTH_PX)}>
        <table className={pc("table")}>
          <PrintColGroup widths={widths} />
          <tbody ref={container}>
            {rows.map((row, index) => (
              <PrintRowView key={index} row={row} variant={variant} />
            ))}
          </tbody>
        </table>
      </div>
    </PrintScope>
  );
}

export function OverviewRowMeasurer({ rows, onMeasured }: { rows: readonly OverviewRow[]; onMeasured: OnMeasured }) {
  const container = useMeasureOnce(onMeasured, LANDSCAPE_CONTENT_WIDTH_PX);
  return (
    <PrintScope>
      <div aria-hidden data-print-measurer="" style={hiddenContainer(LANDSCAPE_CONTENT_WIDTH_PX)}>
        <table className={pc("table")}>
          <PrintColGroup widths={OVERVIEW_COLUMN_WIDTHS} />
          <tbody ref={container}>
            {rows.map((row, index) => (
              <OverviewRowView key={index} row={row} />
            ))}
          </tbody>
        </table>
      </div>
    </PrintScope>
  );
}
