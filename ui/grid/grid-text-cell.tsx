import { memo, type MouseEvent } from "react";
import { cn } from "../base/lib/cn";
import { oneLine } from "./grid-columns";
import { useGrid, useRowForm } from "./grid-context";
import { useLocalCellValue } from "./use-local-cell-value";

interface GridTextCellProps {
  row: number;
  col: number;
  value: string;
  /** Shown greyed in an empty cell and taken by Enter or Tab. */
  suggestion: string | undefined;
  collapsed: boolean;
}

/** The default cell: one line of text, committed when it loses the focus. */
export const GridTextCell = memo(function GridTextCell({ row, col, value, suggestion, collapsed }: GridTextCellProps) {
  const grid = useGrid();
  const form = useRowForm();
  // An input cannot show a line break: a value stored with one (an older file)
  // shows it as a space, and is saved so once left, rather than run together.
  const cell = useLocalCellValue(
    oneLine(value),
    row,
    (committed) => grid.commitTextCell(row, col, committed),
    (committed) => grid.commitQuietly(row, col, committed),
  );
  return (
    <input
      type="text"
      form={form}
      data-row={row}
      data-col={col}
      value={cell.local}
      placeholder={suggestion}
      tabIndex={collapsed ? -1 : undefined}
      spellCheck={false}
      autoComplete="off"
      onChange={(event) => cell.setLocal(event.target.value)}
      onFocus={cell.onFocus}
      onBlur={cell.onBlur}
      onKeyDown={(event) =>
        grid.textCellKeyDown(event, { row, col, value: cell.local, suggestion }, (shown) => cell.setLocal(shown))
      }
      onMouseEnter={titleWhenCut}
      className={cn(gridEditorClass, "truncate placeholder:text-muted-foreground/70 placeholder:italic")}
    />
  );
});

/** The look every text editor of a cell shares: borderless, filling the cell, ringed when focused. */
export const gridEditorClass =
  "block h-full min-h-8 w-full min-w-0 bg-transparent px-2 py-1.5 text-sm outline-none focus:relative focus:z-[1] focus:ring-2 focus:ring-ring focus:ring-inset";

/**
 * Gives a cell whose text does not fit (it ends in an ellipsis) its full text
 * as tooltip. Measured when the pointer comes, not while rendering.
 */
export function titleWhenCut(event: MouseEvent<HTMLElement>) {
  const element = event.currentTarget;
  const text = element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement ? element.value : element.textContent;
  const cut = element.scrollWidth > element.clientWidth || element.scrollHeight > element.clientHeight + 1;
  if (cut && text) element.title = text;
  else element.removeAttribute("title");
}
