import { type RefObject, useLayoutEffect, useMemo, useState } from "react";
import { baseWidths, type ColumnSets, displayWidths, headerFit, minTableWidth } from "./column-widths";

// One canvas for every grid: creating a context per measurement is costly.
let measuringContext: CanvasRenderingContext2D | null | undefined;
function measuringCanvas(): CanvasRenderingContext2D | null {
  if (measuringContext === undefined) {
    measuringContext = document.createElement("canvas").getContext("2d");
  }
  return measuringContext;
}

interface ColumnWidthInput extends ColumnSets {
  headers: readonly string[];
  columnWidths?: readonly (string | undefined)[];
  sortedColumn: number | null;
  /** The scroll container, whose inner width is shared out. */
  containerRef: RefObject<HTMLElement | null>;
  /** The header row, whose font the labels are measured in. */
  headerRowRef: RefObject<HTMLElement | null>;
  /** Width of the row-number column, which is not shared out. */
  rowNumberWidth: number;
}

/** Display widths of the columns (null: the table layout decides) and the table's least width. */
export function useGridColumnWidths(input: ColumnWidthInput) {
  const { headers, columnWidths, sortedColumn, containerRef, headerRowRef, rowNumberWidth } = input;
  const { hidden, collapsed, fixed, contentSized } = input;
  const [labelWidths, setLabelWidths] = useState<(number | null)[]>([]);
  const [containerWidth, setContainerWidth] = useState<number | null>(null);

  // Before paint, so the first frame already has the final widths. Measured
  // only when the labels change: a sort moves the arrow, not the font.
  useLayoutEffect(() => {
    const context = measuringCanvas();
    const headerRow = headerRowRef.current;
    if (!context || !headerRow) {
      setLabelWidths(headers.map(() => null));
      return;
    }
    const style = getComputedStyle(headerRow);
    context.font = `600 ${style.fontSize} ${style.fontFamily}`;
    setLabelWidths(headers.map((label) => context.measureText(label).width));
  }, [headers, headerRowRef]);
  const fits = useMemo(
    () => labelWidths.map((width, col) => headerFit(width, col === sortedColumn)),
    [labelWidths, sortedColumn],
  );

  useLayoutEffect(() => {
    const container = containerRef.current;
    if (!container) return;
    const read = () => setContainerWidth(container.clientWidth);
    read();
    const observer = new ResizeObserver(read);
    observer.observe(container);
    return () => observer.disconnect();
  }, [containerRef]);

  return useMemo(() => {
    const sets = { hidden, collapsed, fixed, contentSized };
    const base = baseWidths(columnWidths ?? [], fits, headers.length, sets);
    const widths =
      containerWidth === null ? base : displayWidths(base, containerWidth - rowNumberWidth, sets);
    return { widths, minWidth: minTableWidth(base, rowNumberWidth) };
  }, [columnWidths, fits, headers.length, hidden, collapsed, fixed, contentSized, containerWidth, rowNumberWidth]);
}
