// Measures the rows of a document once, off screen, with the components,
// widths and fonts of the pages: all rows in one hidden table of the pages'
// width and columns, laid out in a single pass, every row's height read after
// it. Rows in one table share their borders as they do on a page, and one
// table lays out far faster than a table per row.

import { useEffect, useRef } from "react";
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

type OnMeasured = (heights: number[]) => void;

/**
 * Calls `measure` with the container on the first animation frame after
 * mounting, once the fonts are ready, and only once per mounted measurer; an
 * unmount before then cancels it.
 */
function useMeasureOnce(onMeasured: OnMeasured, width: number) {
  const container = useRef<HTMLTableSectionElement>(null);
  const done = useRef(false);
  const callback = useRef(onMeasured);
  callback.current = onMeasured;

  useEffect(() => {
    if (done.current) return;
    let cancelled = false;
    const frame = requestAnimationFrame(() => {
      void document.fonts.ready.then(() => {
        const element = container.current;
        if (cancelled || done.current || !element) return;
        done.current = true;
        // Heights in the page's own pixels, whatever zoom the interface has.
        const scale = element.getBoundingClientRect().width / width || 1;
        const heights = Array.from(element.children, (block) => Math.ceil(block.getBoundingClientRect().height / scale - 0.01));
        callback.current(heights);
      });
    });
    return () => {
      cancelled = true;
      cancelAnimationFrame(frame);
    };
  }, [width]);

  return container;
}

const hiddenContainer = (width: number) =>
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
