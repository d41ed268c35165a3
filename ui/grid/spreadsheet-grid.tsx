// The spreadsheet grid: a virtualised table of text rows edited in place, with
// a rectangular selection, the text clipboard, fill-down, suggestions, shared
// column widths, collapsible and hidden columns, sort headers and a delete
// gutter. Its columns are objects (grid-columns.ts). It holds no row data: the
// owner keeps the rows and answers the callbacks. Columns and callbacks may
// change identity on every render; the grid always calls the latest one, and
// rows only ever see stable wrappers, so a memoised row re-renders only when
// its own data, its part of the selection, its extra data, the row shown above
// it (its suggestions), the render context or the columns' layout change.

import { defaultRangeExtractor, type Range } from "@tanstack/react-virtual";
import { ChevronDownIcon, ChevronUpIcon, Trash2Icon } from "lucide-react";
import {
  type FocusEvent,
  type FormEvent,
  type MouseEvent as ReactMouseEvent,
  memo,
  type ReactNode,
  type Ref,
  useDeferredValue,
  useEffect,
  useId,
  useImperativeHandle,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
} from "react";
import { flushSync } from "react-dom";
import { useTranslation } from "react-i18next";
import { cn } from "../base/lib/cn";
import { useLatest, useStableCallback } from "../base/lib/use-latest";
import {
  blockPaste,
  fillDown,
  fillValue,
  type GridFrame,
  hasSpreadsheetTable,
  parseClipboardBlock,
  type PasteProblem,
  pastedText,
  selectionText,
} from "./clipboard";
import { fitToColumns, type GridColumn, type GridSort } from "./grid-columns";
import { type ActiveEditor, type GridApi, GridContext, RowFormContext } from "./grid-context";
import type { CellChange } from "./grid-rows";
import { GridTextCell } from "./grid-text-cell";
import { cellKeyDecision, type DisplayOrder, gridShortcut, navigableColumns, rowBelow } from "./keyboard";
import {
  cellSelection,
  type ColumnRange,
  extendSelection,
  extendSelectionDown,
  type GridSelection,
  isSingleCell,
  normalizeSelection,
  rowSelectionSlicer,
  selectedColumns,
} from "./selection";
import { useGridColumnWidths } from "./use-grid-column-widths";
import { useRowVirtualizer } from "../base/lib/use-row-virtualizer";

export interface GridHandle {
  /** Commits what the cell being edited holds, without moving the focus (a flush before closing). */
  commitEditing(): void;
  /** Focuses a cell's editor by data index, scrolling its row into view first when needed. */
  focusCell(row: number, col: number): void;
  /** Makes a cell the selection and gives it the focus, so that the keys of the grid act on it. */
  selectCell(row: number, col: number): void;
}

export interface SpreadsheetGridProps {
  columns: readonly GridColumn[];
  rows: readonly (readonly string[])[];
  /** One cell was committed. */
  onRowChange(change: CellChange): void;
  /** Several cells changed at once (paste, fill-down); without it, one `onRowChange` per change. */
  onBatchChange?(args: { changes: CellChange[] }): void;
  onAddRow(): void;
  minRows?: number;
  /** A cell was pressed without Shift. */
  onCellSelect?(args: { row: number; col: number }): void;
  /** The focus left the row. */
  onRowBlur?(args: { row: number }): void;
  /** The focus came into a row from outside it. */
  onRowFocus?(args: { row: number }): void;
  renderRowNumber?(args: { row: number }): ReactNode;
  /** Enables the delete gutter. */
  onDeleteRow?(args: { row: number }): void;
  /** Every paste into a cell: why it brought nothing, or null when it brought text. */
  onPasteProblem?(problem: PasteProblem | null): void;
  /** Data indexes in display order (the owner's sort and filter); a grid with one counts as sorted. */
  rowOrder?: readonly number[];
  sort?: GridSort | null;
  onToggleSort?(args: { key: string; col: number }): void;
  /** Enables the collapse handle on each header. */
  onToggleCollapse?(args: { key: string; col: number }): void;
  /** Per data row; a row re-renders when its entry changes. */
  extraRowData?: readonly unknown[];
  /** Any value; every row re-renders when it changes. */
  renderContext?: unknown;
  gridRef?: Ref<GridHandle>;
  /** Accessible name of the table. */
  label?: string;
}

const ESTIMATED_ROW_HEIGHT = 48;
const OVERSCAN = 10;
/** Wide enough for four-digit row numbers and the owners' row-number buttons. */
export const ROW_NUMBER_COLUMN_WIDTH = 44;
const EMPTY_ROW: readonly string[] = [];

interface ColumnLayout {
  visible: number[];
  navigable: number[];
  hidden: ReadonlySet<number>;
  collapsed: ReadonlySet<number>;
  custom: ReadonlySet<number>;
  fixed: ReadonlySet<number>;
  contentSized: ReadonlySet<number>;
}

/** What of a column decides the layout: which column it is, and its flags. */
type ColumnFlags = [
  key: string,
  hidden: boolean,
  collapsed: boolean,
  custom: boolean,
  fixed: boolean,
  contentSized: boolean,
];

const columnFlags = (c: GridColumn): ColumnFlags => [
  c.key,
  !!c.hidden,
  !!c.collapsed,
  !!c.custom,
  !!c.fixed,
  !!c.contentSized,
];

function columnLayout(flags: readonly ColumnFlags[]): ColumnLayout {
  const where = (flag: 1 | 2 | 3 | 4 | 5) => new Set(flags.flatMap((column, col) => (column[flag] ? [col] : [])));
  const hidden = where(1);
  const collapsed = where(2);
  return {
    visible: flags.flatMap((_, col) => (hidden.has(col) ? [] : [col])),
    navigable: navigableColumns(flags.length, hidden, collapsed),
    hidden,
    collapsed,
    custom: where(3),
    fixed: where(4),
    contentSized: where(5),
  };
}

/**
 * The same array for as long as its items are equal (compared as JSON): the
 * owner may hand in new columns on every render, and what is derived from
 * them must not start again each time (the header widths are measured, every
 * row re-renders on a new layout).
 */
function useEqualArray<T>(items: readonly T[]): readonly T[] {
  const text = JSON.stringify(items);
  return useMemo(() => JSON.parse(text) as T[], [text]);
}

/** Focuses a cell's editor, when its row is rendered. */
function focusEditorIn(table: HTMLTableElement | null, row: number, col: number): boolean {
  const editor = table?.querySelector<HTMLElement>(`[data-row="${row}"][data-col="${col}"]`);
  if (!editor) return false;
  editor.focus();
  return true;
}

export function SpreadsheetGrid(props: SpreadsheetGridProps) {
  const { t } = useTranslation();
  const gridId = useId();
  const { columns, rows, minRows = 20, rowOrder, sort } = props;

  // For the stable wrappers and the handlers. Rows get the columns as props
  // (see GridRow), so render-time callbacks (renderCell, suggest) see this
  // render's owner state.
  const latest = useLatest(props);

  // A new array of the same columns keeps the layout, the headers and the widths.
  const flags = useEqualArray(columns.map(columnFlags));
  const layout = useMemo(() => columnLayout(flags), [flags]);
  const headers = useEqualArray(columns.map((column) => column.header));
  // A missing width and an empty one both leave the width to the header.
  const columnWidths = useEqualArray(columns.map((column) => column.width ?? ""));

  const order = useMemo(() => {
    const displayCount = rowOrder ? rowOrder.length : Math.max(rows.length, minRows);
    const inverse = rowOrder ? new Map(rowOrder.map((row, display) => [row, display])) : null;
    const displayOrder: DisplayOrder = {
      rowOrder,
      displayIndexOf: (row) => (inverse ? (inverse.get(row) ?? -1) : row < displayCount ? row : -1),
    };
    return {
      displayCount,
      dataRowAt: (display: number) => (rowOrder ? rowOrder[display] : display),
      ...displayOrder,
    };
  }, [rowOrder, rows.length, minRows]);
  const orderRef = useLatest(order);
  const layoutRef = useLatest(layout);

  const [selection, setSelectionState] = useState<GridSelection | null>(null);
  const selectionRef = useRef(selection);
  const setSelection = (next: GridSelection | null) => {
    selectionRef.current = next;
    setSelectionState(next);
  };
  const [hoveredRow, setHoveredRow] = useState<number | null>(null);
  const [focusedRow, setFocusedRow] = useState<number | null>(null);
  // The row whose editor holds typed text not committed yet: it may be deleted at once.
  const [typingRow, setTypingRow] = useState<number | null>(null);

  const scrollRef = useRef<HTMLDivElement>(null);
  const tableRef = useRef<HTMLTableElement>(null);
  const headerRowRef = useRef<HTMLTableRowElement>(null);
  const gutterRef = useRef<HTMLDivElement>(null);
  const dragging = useRef(false);
  // Where the caret was after the last key typed while the button was held: a
  // drag would otherwise select those letters, and the next key replace them.
  const caretTypedInPress = useRef<number | null>(null);
  const shiftPress = useRef(false);
  const activeEditor = useRef<ActiveEditor | null>(null);
  const pendingFocus = useRef<{ row: number; col: number } | null>(null);
  // The display row a keyboard move is going to: rendered at once, whatever the scroll position says.
  const [moveTarget, setMoveTarget] = useState<number | null>(null);

  const virtualizer = useRowVirtualizer({
    count: order.displayCount,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ESTIMATED_ROW_HEIGHT,
    overscan: OVERSCAN,
    rangeExtractor: moveTarget === null ? defaultRangeExtractor : (range) => rangeWith(range, moveTarget),
  });

  // Stable, for the handle; it reads everything through refs.
  const focusCell = useStableCallback((row: number, col: number) => {
    pendingFocus.current = null;
    if (focusEditorIn(tableRef.current, row, col)) return;
    const display = orderRef.current.displayIndexOf(row);
    // A row a sorted grid does not show is never focused; an unsorted grid
    // may not have rendered a row just appended.
    if (display < 0 && orderRef.current.rowOrder) return;
    pendingFocus.current = { row, col };
    if (display >= 0) virtualizer.scrollToIndex(display, { align: "auto" });
  });

  /**
   * Moves down from a data row, as Enter does; nothing after the last row of a
   * sorted grid. The row below is appended and rendered, and takes the focus,
   * before the key's handler returns: a key typed right after it lands in the
   * new cell, however busy the page is. While an earlier move still waits for
   * its row, the next one goes on from there.
   */
  const moveBelow = (row: number, col: number) => {
    const from = pendingFocus.current?.row ?? row;
    const below = rowBelow(from, orderRef.current, latest.current.rows.length);
    if (!below) return;
    const display = orderRef.current.rowOrder ? orderRef.current.displayIndexOf(below.row) : below.row;
    flushSync(() => {
      setMoveTarget(display);
      if (below.append) latest.current.onAddRow();
    });
    focusCell(below.row, col);
  };

  // One object for the life of the grid: cells hold on to it. Its functions
  // read everything through refs, so the first render's closures stay right.
  const [api] = useState<GridApi>(() => ({
    focusRowBelow: (row, col) => moveBelow(row, col),
    setActiveEditor(editor) {
      activeEditor.current = editor;
    },
    editorGone(editor, row) {
      if (activeEditor.current !== editor) return;
      activeEditor.current = null;
      setTypingRow((current) => (current === row ? null : current));
      latest.current.onRowBlur?.({ row });
    },
    editorText(row, hasText) {
      setTypingRow((current) => (hasText ? row : current === row ? null : current));
    },
    commitTextCell(row, col, value) {
      const { onRowChange, onAddRow, rowOrder: sorted, rows: current } = latest.current;
      onRowChange({ row, col, value });
      // The table always keeps an empty row below the last one touched.
      if (!sorted && row >= current.length - 1) onAddRow();
    },
    commitQuietly(row, col, value) {
      latest.current.onRowChange({ row, col, value });
    },
    textCellKeyDown(event, cell, show) {
      const last = layoutRef.current.navigable.at(-1);
      const decision = cellKeyDecision(event, cell.value, cell.suggestion, cell.col === last);
      if (decision.commit !== undefined) {
        show(decision.commit);
        latest.current.onRowChange({ row: cell.row, col: cell.col, value: decision.commit });
      }
      if (decision.move === "next-row-first-column") {
        event.preventDefault();
        moveBelow(cell.row, layoutRef.current.navigable[0]);
      } else if (decision.move === "down") {
        event.preventDefault();
        moveBelow(cell.row, cell.col);
      } else if (decision.move === "extend-down") {
        event.preventDefault();
        const display = orderRef.current.displayIndexOf(cell.row);
        if (display >= 0) {
          setSelection(extendSelectionDown(selectionRef.current, display, cell.col, orderRef.current.displayCount));
        }
      }
    },
  }));

  const [headerActions] = useState<HeaderActions>(() => ({
    sort: (col) => latest.current.onToggleSort?.({ key: latest.current.columns[col].key, col }),
    toggleCollapse: (col) => latest.current.onToggleCollapse?.({ key: latest.current.columns[col].key, col }),
  }));

  /** The element of a cell that takes the focus: its editor, or a custom cell's focusable element. */
  const focusableIn = (td: Element | null | undefined) =>
    td?.querySelector<HTMLElement>("[data-row][data-col]") ?? td?.querySelector<HTMLElement>("[tabindex]") ?? null;

  useImperativeHandle(
    props.gridRef,
    () => ({
      commitEditing: () => activeEditor.current?.commit(),
      focusCell,
      selectCell(row, col) {
        const display = orderRef.current.displayIndexOf(row);
        if (display < 0) return;
        setSelection(cellSelection(display, col));
        const td = tableRef.current?.querySelector(`tr[data-index="${display}"] > td[data-col="${col}"]`);
        const element = focusableIn(td);
        if (element && element !== document.activeElement) element.focus({ preventScroll: true });
      },
    }),
    // Everything is read through refs: one handle for the life of the grid.
    [focusCell, orderRef],
  );

  // The rows a scroll brings in are rendered in the background (a deferred,
  // interruptible render): the scroll's own render stays small, and a save's
  // answer or a key press is not kept waiting behind the mounting of a screen
  // of rows. The first rows of an empty grid come at once, and so does the row
  // a keyboard move goes to.
  const liveItems = virtualizer.getVirtualItems();
  const deferredItems = useDeferredValue(liveItems);
  const virtualItems = deferredItems.length === 0 || moveTarget !== null ? liveItems : deferredItems;
  const firstRendered = virtualItems[0]?.index;
  const lastRendered = virtualItems.at(-1)?.index;
  // The background render has caught up with the move: its rows hold the row moved to.
  const deferredHasTarget = moveTarget !== null && deferredItems.some((item) => item.index === moveTarget);
  useEffect(() => {
    // Let go only after the background render that holds the row has
    // committed: until then every frame keeps the row rendered.
    // eslint-disable-next-line react-hooks/set-state-in-effect -- what ends the move is a commit, not a render
    if (deferredHasTarget) setMoveTarget(null);
  }, [deferredHasTarget]);

  // A focus target that was not rendered yet is taken up once its row is.
  useEffect(() => {
    const pending = pendingFocus.current;
    if (pending && focusEditorIn(tableRef.current, pending.row, pending.col)) pendingFocus.current = null;
  }, [firstRendered, lastRendered, rows]);

  // A new sort or filter starts at the top.
  const firstOrder = useRef(true);
  useEffect(() => {
    if (firstOrder.current) {
      firstOrder.current = false;
      return;
    }
    // Only when away from the top: scrolling makes the browser lay the new rows out at once.
    if (virtualizer.scrollOffset) scrollRef.current?.scrollTo({ top: 0 });
  }, [rowOrder, virtualizer]);

  // Window keys and paste, while the focus is inside the table.
  useEffect(() => {
    const insideTable = () => {
      const active = document.activeElement;
      return active instanceof HTMLElement && !!tableRef.current?.contains(active) ? active : null;
    };
    const customOf = (col: number) => latest.current.columns[col]?.custom;
    const frame = (): GridFrame => ({
      rows: latest.current.rows,
      dataRowAt: orderRef.current.dataRowAt,
      displayCount: orderRef.current.displayCount,
      navigable: layoutRef.current.navigable,
      custom: layoutRef.current.custom,
    });
    const emitBatch = (batch: CellChange[]) => {
      if (batch.length === 0) return;
      const { onBatchChange, onRowChange, columns } = latest.current;
      // Pasted or filled: a one-line cell takes what it can show.
      const changes = fitToColumns(batch, columns);
      if (onBatchChange) onBatchChange({ changes });
      else for (const change of changes) onRowChange(change);
    };

    const typingEditor = () => {
      const editor = insideTable();
      return editor instanceof HTMLInputElement || editor instanceof HTMLTextAreaElement ? editor : null;
    };
    const keepTypedCaret = () => {
      const editor = typingEditor();
      const caret = caretTypedInPress.current;
      if (editor && caret !== null) editor.setSelectionRange(caret, caret);
    };

    const onKeyDown = (event: KeyboardEvent) => {
      // A key typed while the button is held goes where the typing was, not over what the drag selected.
      if (dragging.current) keepTypedCaret();
      if (!insideTable()) return;
      const shortcut = gridShortcut(event);
      if (!shortcut) return;
      const current = selectionRef.current && normalizeSelection(selectionRef.current);
      const { custom, navigable } = layoutRef.current;
      const customInSelection = current ? selectedColumns(current, navigable).filter((col) => custom.has(col)) : [];
      const dataRows = () => {
        const rowsOf: number[] = [];
        for (let display = current!.startRow; display <= current!.endRow; display++) {
          rowsOf.push(orderRef.current.dataRowAt(display));
        }
        return rowsOf;
      };

      if (shortcut === "fill-down") {
        // Never the browser's bookmark shortcut, even where there is nothing to fill.
        event.preventDefault();
        if (!current || current.endRow === current.startRow) return;
        const result = fillDown(frame(), current);
        for (const { col, sourceRow, targetRows } of result.custom) customOf(col)?.fillDown?.({ sourceRow, targetRows });
        emitBatch(result.changes);
      } else if (shortcut === "copy") {
        if (!current) return;
        const single = isSingleCell(current);
        if (single && !custom.has(current.startCol)) return; // the editor's own text selection
        event.preventDefault();
        if (single) {
          customOf(current.startCol)?.copy?.({ rows: dataRows() });
          return;
        }
        for (const col of customInSelection) customOf(col)?.copy?.({ rows: dataRows() });
        writeClipboardText(selectionText(frame(), current));
      } else if (shortcut === "paste") {
        const paste = customInSelection.length > 0 ? customOf(customInSelection[0])?.paste : undefined;
        if (!current || !paste) return;
        event.preventDefault();
        paste({ rows: dataRows() });
      }
    };

    const onPaste = (event: ClipboardEvent) => {
      const editor = insideTable();
      if (!editor || editor.dataset.row === undefined || editor.dataset.col === undefined) return;
      const pasted = pastedText(event.clipboardData);
      // A paste that brings nothing says why, rather than doing nothing.
      latest.current.onPasteProblem?.(typeof pasted === "string" ? null : pasted.problem);
      if (typeof pasted !== "string") return;
      const text = pasted;
      // Lines of prose into a multi-line cell go into that cell, as typed; only
      // what a spreadsheet wrote (tabs, or a table beside the text) spreads over the cells.
      const fromSpreadsheet = text.includes("\t") || hasSpreadsheetTable(event.clipboardData?.getData("text/html") ?? "");
      if (editor.dataset.multiline !== undefined && !fromSpreadsheet) return;
      const block = parseClipboardBlock(text);
      const current = selectionRef.current && normalizeSelection(selectionRef.current);
      if (!block) {
        if (!current || isSingleCell(current)) return; // ordinary typing into the editor
        event.preventDefault();
        emitBatch(fillValue(frame(), current, text));
        return;
      }
      event.preventDefault();
      const displayRow = orderRef.current.displayIndexOf(Number(editor.dataset.row));
      if (displayRow < 0) return;
      const { changes, rowsToAdd } = blockPaste(frame(), block, { displayRow, col: Number(editor.dataset.col) });
      for (let i = 0; i < rowsToAdd; i++) latest.current.onAddRow();
      emitBatch(changes);
    };

    const onInput = () => {
      if (dragging.current) caretTypedInPress.current = typingEditor()?.selectionEnd ?? null;
    };

    const endDrag = () => {
      if (dragging.current) keepTypedCaret();
      caretTypedInPress.current = null;
      dragging.current = false;
      shiftPress.current = false;
    };

    window.addEventListener("keydown", onKeyDown);
    window.addEventListener("paste", onPaste);
    window.addEventListener("input", onInput);
    window.addEventListener("mouseup", endDrag);
    return () => {
      window.removeEventListener("keydown", onKeyDown);
      window.removeEventListener("paste", onPaste);
      window.removeEventListener("input", onInput);
      window.removeEventListener("mouseup", endDrag);
    };
    // Everything is read through refs, so the listeners are set once.
  }, [latest, orderRef, layoutRef]);

  // The delete gutter sits outside the scrolling area and follows it without re-rendering.
  useEffect(() => {
    const container = scrollRef.current;
    if (!container) return;
    const follow = () => {
      if (gutterRef.current) gutterRef.current.style.transform = `translateY(${-container.scrollTop}px)`;
    };
    follow();
    // Capturing, so it runs before the virtualiser's own listener renders new
    // rows: read after that, scrollTop would force a layout of the whole table.
    container.addEventListener("scroll", follow, { passive: true, capture: true });
    return () => container.removeEventListener("scroll", follow, { capture: true });
  }, []);

  // The gutter starts below the header. Kept up by an observer rather than read
  // while rendering: a read there lays out the whole table on every render.
  const hasGutter = !!props.onDeleteRow;
  useLayoutEffect(() => {
    const header = headerRowRef.current;
    if (!header || !hasGutter) return;
    const place = () => {
      if (gutterRef.current) gutterRef.current.style.top = `${header.offsetHeight}px`;
    };
    place();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(place);
    observer.observe(header);
    return () => observer.disconnect();
  }, [hasGutter]);

  const collapsed = layout.collapsed;
  const cellAt = (target: EventTarget) => {
    const td = target instanceof Element ? target.closest<HTMLElement>("td[data-col]") : null;
    const tr = td?.closest<HTMLElement>("tr[data-index]");
    if (!td || !tr) return null;
    return { td, display: Number(tr.dataset.index), col: Number(td.dataset.col) };
  };

  const onBodyMouseDown = (event: ReactMouseEvent) => {
    const cell = cellAt(event.target);
    if (!cell || collapsed.has(cell.col)) return;
    const target = event.target;
    if (event.shiftKey) {
      // Always the block, wherever the caret was: the browser would extend the
      // text selection of the editor being left instead, and keep the focus there.
      setSelection(extendSelection(selectionRef.current, cell.display, cell.col));
      const element = focusableIn(cell.td);
      if (element && element !== document.activeElement && !element.contains(document.activeElement)) {
        event.preventDefault();
        shiftPress.current = true;
        element.focus({ preventScroll: true });
      }
      return;
    }
    if (!(target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement)) event.preventDefault();
    dragging.current = true;
    caretTypedInPress.current = null;
    setSelection(cellSelection(cell.display, cell.col));
    latest.current.onCellSelect?.({ row: order.dataRowAt(cell.display), col: cell.col });
  };

  const onBodyMouseOver = (event: ReactMouseEvent) => {
    const tr = event.target instanceof Element ? event.target.closest<HTMLElement>("tr[data-index]") : null;
    if (tr) {
      const row = order.dataRowAt(Number(tr.dataset.index));
      if (row !== hoveredRow) setHoveredRow(row);
    }
    if (!dragging.current || (event.buttons & 1) === 0) return;
    const cell = cellAt(event.target);
    const current = selectionRef.current;
    if (!cell || collapsed.has(cell.col) || !current) return;
    if (current.endRow === cell.display && current.endCol === cell.col) return;
    setSelection(extendSelection(current, cell.display, cell.col));
  };

  const onBodyFocus = (event: FocusEvent) => {
    const tr = event.target.closest<HTMLElement>("tr[data-index]");
    if (tr) {
      const row = order.dataRowAt(Number(tr.dataset.index));
      setFocusedRow(row);
      const from = event.relatedTarget;
      if (!(from instanceof Node && tr.contains(from))) latest.current.onRowFocus?.({ row });
    }
    const editor = event.target as HTMLElement;
    if (editor.dataset.row === undefined || editor.dataset.col === undefined) return;
    const col = Number(editor.dataset.col);
    if (shiftPress.current) {
      // The Shift-press has just extended the selection; the extension stands.
      shiftPress.current = false;
      return;
    }
    if (dragging.current || collapsed.has(col)) return;
    const display = order.displayIndexOf(Number(editor.dataset.row));
    if (display >= 0) setSelection(cellSelection(display, col));
  };

  const onBodyBlur = (event: FocusEvent) => {
    const tr = event.target.closest<HTMLElement>("tr[data-index]");
    const next = event.relatedTarget;
    if (!tr || (next instanceof Node && tr.contains(next))) return;
    if (!(next instanceof Node && tableRef.current?.contains(next))) setFocusedRow(null);
    // After the cell's own blur, so the cell has committed its value.
    latest.current.onRowBlur?.({ row: order.dataRowAt(Number(tr.dataset.index)) });
  };

  const sortedColumn = sort ? columns.findIndex((column) => column.key === sort.key) : -1;
  const { widths, minWidth } = useGridColumnWidths({
    headers,
    columnWidths,
    sortedColumn: sortedColumn < 0 ? null : sortedColumn,
    hidden: layout.hidden,
    collapsed,
    fixed: layout.fixed,
    contentSized: layout.contentSized,
    containerRef: scrollRef,
    headerRowRef,
    rowNumberWidth: ROW_NUMBER_COLUMN_WIDTH,
  });

  const selectionOf = useMemo(() => rowSelectionSlicer(selection), [selection]);
  const totalHeight = virtualizer.getTotalSize();
  const paddingTop = virtualItems[0]?.start ?? 0;
  const paddingBottom = virtualItems.length > 0 ? totalHeight - virtualItems.at(-1)!.end : 0;
  const colSpan = layout.visible.length + 1;

  return (
    <GridContext.Provider value={api}>
      <div className="flex min-h-0 flex-1" data-slot="spreadsheet-grid" onMouseLeave={() => setHoveredRow(null)}>
        <div ref={scrollRef} className="relative min-h-0 min-w-0 flex-1 overflow-auto">
          <table
            ref={tableRef}
            aria-label={props.label}
            className="w-full table-fixed border-separate border-spacing-0 text-sm"
            style={{ minWidth }}
          >
            <colgroup>
              <col style={{ width: ROW_NUMBER_COLUMN_WIDTH }} />
              {layout.visible.map((col) => (
                <col key={col} style={{ width: widths[col] ?? undefined }} />
              ))}
            </colgroup>
            <thead className="sticky top-0 z-10">
              <tr ref={headerRowRef} className="text-xs text-muted-foreground">
                <th className="border-r border-b bg-muted px-1 text-center font-medium">#</th>
                {layout.visible.map((col) => (
                  <HeaderCell
                    key={col}
                    label={headers[col]}
                    collapsed={collapsed.has(col)}
                    sortable={!!columns[col].sortable && !!props.onToggleSort}
                    sorted={sortedColumn === col ? sort!.direction : null}
                    col={col}
                    actions={headerActions}
                    collapsible={!!props.onToggleCollapse}
                  />
                ))}
              </tr>
            </thead>
            <tbody
              onMouseDown={onBodyMouseDown}
              onMouseOver={onBodyMouseOver}
              onFocus={onBodyFocus}
              onBlur={onBodyBlur}
            >
              {paddingTop > 0 && (
                <tr aria-hidden>
                  <td colSpan={colSpan} style={{ height: paddingTop, padding: 0, border: 0 }} />
                </tr>
              )}
              {virtualItems.map((item) => {
                const row = order.dataRowAt(item.index);
                return (
                  <GridRow
                    key={item.key}
                    display={item.index}
                    row={row}
                    cells={rows[row] ?? EMPTY_ROW}
                    above={item.index > 0 ? (rows[order.dataRowAt(item.index - 1)] ?? EMPTY_ROW) : null}
                    selected={selectionOf(item.index)}
                    extra={props.extraRowData?.[row]}
                    context={props.renderContext}
                    layout={layout}
                    measure={virtualizer.measureElement}
                    columns={columns}
                    renderRowNumber={props.renderRowNumber}
                    formId={row === focusedRow ? `${gridId}-form` : undefined}
                  />
                );
              })}
              {paddingBottom > 0 && (
                <tr aria-hidden>
                  <td colSpan={colSpan} style={{ height: paddingBottom, padding: 0, border: 0 }} />
                </tr>
              )}
            </tbody>
          </table>
        </div>
        {props.onDeleteRow && (
          <div className="relative w-7 shrink-0 overflow-hidden" data-slot="grid-delete-gutter">
            <div ref={gutterRef} className="absolute inset-x-0 top-0">
              {virtualItems.map((item) => {
                const row = order.dataRowAt(item.index);
                if (row !== typingRow && !(rows[row] ?? EMPTY_ROW).some((cell) => cell.trim() !== "")) return null;
                const shown = row === hoveredRow || row === focusedRow;
                return (
                  <button
                    key={item.key}
                    type="button"
                    tabIndex={-1}
                    aria-label={t("delete")}
                    title={t("delete")}
                    data-row-delete={row}
                    onMouseEnter={() => setHoveredRow(row)}
                    onMouseDown={(event) => event.preventDefault()}
                    onClick={() => {
                      // The focus stays put on the press; it leaves its cell (which
                      // commits and leaves its row), and the cell shows what it
                      // committed, before rows move under it: the row below then
                      // takes the cell with its own text.
                      const active = document.activeElement;
                      if (active instanceof HTMLElement && tableRef.current?.contains(active)) flushSync(() => active.blur());
                      latest.current.onDeleteRow?.({ row });
                    }}
                    className={cn(
                      "absolute left-0.5 flex w-6 items-center justify-center rounded-md text-muted-foreground transition-opacity hover:bg-destructive/10 hover:text-destructive [&_svg]:size-3.5",
                      shown ? "opacity-100" : "pointer-events-none opacity-0",
                    )}
                    style={{ top: item.start, height: item.size }}
                  >
                    <Trash2Icon />
                  </button>
                );
              })}
            </div>
          </div>
        )}
      </div>
    </GridContext.Provider>
  );
}

interface HeaderActions {
  sort(col: number): void;
  toggleCollapse(col: number): void;
}

interface HeaderCellProps {
  label: string;
  col: number;
  collapsed: boolean;
  sortable: boolean;
  sorted: "asc" | "desc" | null;
  /** Stable: a header cell re-renders only when its own column changes. */
  actions: HeaderActions;
  collapsible: boolean;
}

const HeaderCell = memo(function HeaderCell({
  label,
  col,
  collapsed,
  sortable,
  sorted,
  actions,
  collapsible,
}: HeaderCellProps) {
  const clickable = sortable && !collapsed;
  const onSort = () => actions.sort(col);
  const SortIcon = sorted === "asc" ? ChevronUpIcon : ChevronDownIcon;
  return (
    <th
      scope="col"
      aria-sort={sorted === "asc" ? "ascending" : sorted === "desc" ? "descending" : undefined}
      className={cn(
        "relative border-r border-b bg-muted px-2 py-2 text-left font-medium",
        clickable && "cursor-pointer select-none hover:text-foreground",
      )}
      onClick={clickable ? onSort : undefined}
    >
      <span
        title={label}
        className={cn(
          "flex min-w-0 items-center gap-1",
          sorted && "font-semibold text-foreground",
          collapsed && "pointer-events-none invisible",
        )}
      >
        <span className="truncate">{label}</span>
        {sorted && <SortIcon className="size-3.5 shrink-0" />}
      </span>
      {collapsible && (
        // The column-collapse handles are labelled in English in both languages.
        <div
          role="separator"
          aria-orientation="vertical"
          aria-label={`Toggle ${label} column`}
          title={`Toggle ${label}`}
          onClick={(event) => {
            event.stopPropagation();
            actions.toggleCollapse(col);
          }}
          className={cn(
            "absolute top-0 z-[2] h-full cursor-pointer hover:bg-accent-subtle",
            collapsed ? "-right-1.5 w-3" : "-right-1 w-2",
          )}
        />
      )}
    </th>
  );
});

interface GridRowProps {
  display: number;
  row: number;
  cells: readonly string[];
  /** The cells of the row shown above (suggestions come from it); null for the first row shown. */
  above: readonly string[] | null;
  selected: ColumnRange | null;
  extra: unknown;
  context: unknown;
  layout: ColumnLayout;
  measure: (element: Element | null) => void;
  /** Read, never compared (see sameRowProps): the layout stands for them. */
  columns: readonly GridColumn[];
  renderRowNumber: SpreadsheetGridProps["renderRowNumber"];
  /** The focused row's form (see RowFormContext); the other rows have none. */
  formId: string | undefined;
}

// The focused row's form (see RowFormContext) is never sent.
const preventSubmit = (event: FormEvent) => event.preventDefault();

/**
 * A row's own props, compared as memo does. The owner's columns and row-number
 * renderer may be new on every render; a row reads the current ones when it
 * renders for its own reasons, and the owner changes its render context when
 * what they draw changes.
 */
const UNCOMPARED: ReadonlySet<string> = new Set<keyof GridRowProps>(["columns", "renderRowNumber"]);
function sameRowProps(before: GridRowProps, after: GridRowProps): boolean {
  for (const key in after) {
    if (!UNCOMPARED.has(key) && !Object.is(before[key as keyof GridRowProps], after[key as keyof GridRowProps])) {
      return false;
    }
  }
  return true;
}

const GridRow = memo(function GridRow({
  display,
  row,
  cells,
  above,
  selected,
  layout,
  measure,
  columns,
  renderRowNumber,
  formId,
}: GridRowProps) {
  return (
    <tr ref={measure} data-index={display} className="group/row">
      <td className="border-r border-b bg-surface-subtle px-1 text-center align-middle text-xs text-muted-foreground tabular-nums">
        {formId && <form id={formId} hidden onSubmit={preventSubmit} />}
        {renderRowNumber ? renderRowNumber({ row }) : row + 1}
      </td>
      <RowFormContext.Provider value={formId}>
        {layout.visible.map((col) => {
          const column = columns[col];
          const isCollapsed = layout.collapsed.has(col);
          const inSelection = !!selected && col >= selected.startCol && col <= selected.endCol;
          const value = cells[col] ?? "";
          const suggestion = column.suggest?.({ cells, above });
          const custom = column.renderCell?.({ row, col, value, suggestion });
          return (
            <td
              key={col}
              data-col={col}
              className={cn(
                "relative border-r border-b p-0 align-top",
                inSelection && !isCollapsed && "bg-accent-subtle",
                isCollapsed && "bg-surface-subtle *:pointer-events-none *:invisible",
              )}
            >
              {custom ?? (
                <GridTextCell row={row} col={col} value={value} suggestion={suggestion} collapsed={isCollapsed} />
              )}
            </td>
          );
        })}
      </RowFormContext.Provider>
    </tr>
  );
}, sameRowProps);

/** The range the virtualiser renders, grown to take in a row a keyboard move goes to. */
function rangeWith(range: Range, target: number): number[] {
  const indexes = defaultRangeExtractor(range);
  if (indexes.length === 0 || target < 0 || target >= range.count) return indexes;
  const first = indexes[0];
  const last = indexes[indexes.length - 1];
  // Contiguous, so the spacer rows above and below stay right; a far target is scrolled to instead.
  if ((target >= first && target <= last) || target < first - OVERSCAN || target > last + OVERSCAN) return indexes;
  const start = Math.min(first, target);
  return Array.from({ length: Math.max(last, target) - start + 1 }, (_, i) => start + i);
}

/**
 * Puts text on the system clipboard. The asynchronous clipboard is tried
 * first; where it is missing or refuses, the copy command runs with a one-time
 * listener that hands the text to the copy event.
 */
export function writeClipboardText(text: string): void {
  const viaCopyEvent = () => {
    const onCopy = (event: ClipboardEvent) => {
      event.clipboardData?.setData("text/plain", text);
      event.preventDefault();
    };
    document.addEventListener("copy", onCopy, true);
    try {
      document.execCommand("copy");
    } finally {
      document.removeEventListener("copy", onCopy, true);
    }
  };
  if (navigator.clipboard?.writeText) navigator.clipboard.writeText(text).catch(viaCopyEvent);
  else viaCopyEvent();
}
