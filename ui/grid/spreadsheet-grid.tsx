// The spreadsheet grid: a virtualised table of text rows edited in place, with
// a rectangular selection, the text clipboard, fill-down, suggestions, shared
// column widths, collapsible and hidden columns, sort headers and a delete
// gutter. It holds no row data: the owner keeps the rows and answers the
// callbacks. Callbacks may change identity on every render; the grid always
// calls the latest one, and rows only ever see stable wrappers, so a memoised
// row re-renders only when its own data, its part of the selection, its extra
// data, the row shown above it (its suggestions), the render context or the
// column sets change.

import { useVirtualizer } from "@tanstack/react-virtual";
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
import { useTranslation } from "react-i18next";
import { cn } from "../shell/lib/cn";
import { blockPaste, fillDown, fillValue, type GridFrame, parseClipboardBlock, selectionText } from "./clipboard";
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

export interface SortState {
  column: number;
  direction: "asc" | "desc";
}

export interface GridHandle {
  /** Commits what the cell being edited holds, without moving the focus (a flush before closing). */
  commitEditing(): void;
  /** Focuses a cell's editor by data index, scrolling its row into view first when needed. */
  focusCell(row: number, col: number): void;
}

export interface SpreadsheetGridProps {
  headers: readonly string[];
  rows: readonly (readonly string[])[];
  onRowChange(row: number, col: number, value: string): void;
  onBatchChange?(changes: CellChange[]): void;
  /** Content of a custom-rendered cell; nothing for the default text cell. */
  renderCell?(row: number, col: number): ReactNode | undefined;
  onAddRow(): void;
  minRows?: number;
  columnWidths?: readonly (string | undefined)[];
  getSuggestion?(row: number, col: number): string | undefined;
  /** Columns whose values are not plain text: the clipboard and fill-down leave them to the owner. */
  customCols?: readonly number[];
  onFillDown?(sourceRow: number, targetRows: number[], col: number): void;
  onCustomColSelect?(row: number, col: number): void;
  onCustomColCopy?(rows: number[], col: number): void;
  onCustomColPaste?(rows: number[], col: number): void;
  onRowBlur?(row: number): void;
  /** The focus came into a row from outside it. */
  onRowFocus?(row: number): void;
  renderRowNumber?(row: number): ReactNode;
  onDeleteRow?(row: number): void;
  /** Data indexes in display order (the owner's sort and filter); a grid with one counts as sorted. */
  rowOrder?: readonly number[];
  sortableColumns?: ReadonlySet<number>;
  sortState?: SortState | null;
  onToggleSort?(col: number): void;
  collapsedColumns?: ReadonlySet<number>;
  fixedColumns?: ReadonlySet<number>;
  contentSizedColumns?: ReadonlySet<number>;
  hiddenColumns?: ReadonlySet<number>;
  onColumnCollapseToggle?(col: number): void;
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
const NO_COLUMNS: ReadonlySet<number> = new Set();

interface ColumnLayout {
  visible: number[];
  navigable: number[];
  collapsed: ReadonlySet<number>;
  custom: ReadonlySet<number>;
}

export function SpreadsheetGrid(props: SpreadsheetGridProps) {
  const { t } = useTranslation();
  const gridId = useId();
  const { headers, rows, minRows = 20, rowOrder, sortState, sortableColumns } = props;
  const hidden = props.hiddenColumns ?? NO_COLUMNS;
  const collapsed = props.collapsedColumns ?? NO_COLUMNS;

  // Read by the stable wrappers; assigned during render so that render-time
  // callbacks (renderCell, getSuggestion) see this render's owner state.
  const latest = useRef(props);
  latest.current = props;

  const customKey = (props.customCols ?? []).join(",");
  const layout = useMemo<ColumnLayout>(() => {
    const visible = headers.map((_, col) => col).filter((col) => !hidden.has(col));
    return {
      visible,
      navigable: navigableColumns(headers.length, hidden, collapsed),
      collapsed,
      custom: new Set(customKey === "" ? [] : customKey.split(",").map(Number)),
    };
  }, [headers, hidden, collapsed, customKey]);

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
  const orderRef = useRef(order);
  orderRef.current = order;
  const layoutRef = useRef(layout);
  layoutRef.current = layout;

  const [selection, setSelectionState] = useState<GridSelection | null>(null);
  const selectionRef = useRef(selection);
  const setSelection = (next: GridSelection | null) => {
    selectionRef.current = next;
    setSelectionState(next);
  };
  const [hoveredRow, setHoveredRow] = useState<number | null>(null);
  const [focusedRow, setFocusedRow] = useState<number | null>(null);

  const scrollRef = useRef<HTMLDivElement>(null);
  const tableRef = useRef<HTMLTableElement>(null);
  const headerRowRef = useRef<HTMLTableRowElement>(null);
  const gutterRef = useRef<HTMLDivElement>(null);
  const dragging = useRef(false);
  const shiftPress = useRef(false);
  const activeEditor = useRef<ActiveEditor | null>(null);
  const pendingFocus = useRef<{ row: number; col: number } | null>(null);

  const virtualizer = useVirtualizer({
    count: order.displayCount,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ESTIMATED_ROW_HEIGHT,
    overscan: OVERSCAN,
  });

  const frame = (): GridFrame => ({
    rows: latest.current.rows,
    dataRowAt: orderRef.current.dataRowAt,
    displayCount: orderRef.current.displayCount,
    navigable: layoutRef.current.navigable,
    custom: layoutRef.current.custom,
  });

  const emitBatch = (changes: CellChange[]) => {
    if (changes.length === 0) return;
    const { onBatchChange, onRowChange } = latest.current;
    if (onBatchChange) onBatchChange(changes);
    else for (const change of changes) onRowChange(change.row, change.col, change.value);
  };

  const tryFocus = (row: number, col: number) => {
    const editor = tableRef.current?.querySelector<HTMLElement>(`[data-row="${row}"][data-col="${col}"]`);
    if (!editor) return false;
    editor.focus();
    return true;
  };

  const focusCell = (row: number, col: number) => {
    pendingFocus.current = null;
    if (tryFocus(row, col)) return;
    const display = orderRef.current.displayIndexOf(row);
    // A row a sorted grid does not show is never focused; an unsorted grid
    // may not have rendered a row just appended.
    if (display < 0 && orderRef.current.rowOrder) return;
    pendingFocus.current = { row, col };
    if (display >= 0) virtualizer.scrollToIndex(display, { align: "auto" });
  };

  /** Moves down from a data row, as Enter does; nothing after the last row of a sorted grid. */
  const moveBelow = (row: number, col: number) => {
    const target = rowBelow(row, orderRef.current, latest.current.rows.length);
    if (!target) return;
    if (target.append) latest.current.onAddRow();
    // After the new row has rendered.
    setTimeout(() => focusCell(target.row, col), 0);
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
      latest.current.onRowBlur?.(row);
    },
    commitTextCell(row, col, value) {
      const { onRowChange, onAddRow, rowOrder: sorted, rows: current } = latest.current;
      onRowChange(row, col, value);
      // The table always keeps an empty row below the last one touched.
      if (!sorted && row >= current.length - 1) onAddRow();
    },
    commitQuietly(row, col, value) {
      latest.current.onRowChange(row, col, value);
    },
    textCellKeyDown(event, cell, show) {
      const last = layoutRef.current.navigable.at(-1);
      const decision = cellKeyDecision(event, cell.value, cell.suggestion, cell.col === last);
      if (decision.commit !== undefined) {
        show(decision.commit);
        latest.current.onRowChange(cell.row, cell.col, decision.commit);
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
    sort: (col) => latest.current.onToggleSort?.(col),
    toggleCollapse: (col) => latest.current.onColumnCollapseToggle?.(col),
  }));

  useImperativeHandle(
    props.gridRef,
    () => ({
      commitEditing: () => activeEditor.current?.commit(),
      focusCell: (row, col) => focusCell(row, col),
    }),
    // focusCell reads everything through refs
    [],
  );

  // The rows a scroll brings in are rendered in the background (a deferred,
  // interruptible render): the scroll's own render stays small, and a save's
  // answer or a key press is not kept waiting behind the mounting of a screen
  // of rows. The first rows of an empty grid come at once.
  const liveItems = virtualizer.getVirtualItems();
  const deferredItems = useDeferredValue(liveItems);
  const virtualItems = deferredItems.length === 0 ? liveItems : deferredItems;
  const firstRendered = virtualItems[0]?.index;
  const lastRendered = virtualItems.at(-1)?.index;

  // A focus target that was not rendered yet is taken up once its row is.
  useEffect(() => {
    const target = pendingFocus.current;
    if (target && tryFocus(target.row, target.col)) pendingFocus.current = null;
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

    const onKeyDown = (event: KeyboardEvent) => {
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
        for (const { col, sourceRow, targetRows } of result.custom) {
          latest.current.onFillDown?.(sourceRow, targetRows, col);
        }
        emitBatch(result.changes);
      } else if (shortcut === "copy") {
        if (!current) return;
        const single = isSingleCell(current);
        if (single && !custom.has(current.startCol)) return; // the editor's own text selection
        event.preventDefault();
        if (single) {
          latest.current.onCustomColCopy?.(dataRows(), current.startCol);
          return;
        }
        for (const col of customInSelection) latest.current.onCustomColCopy?.(dataRows(), col);
        writeClipboardText(selectionText(frame(), current));
      } else if (shortcut === "paste") {
        if (!current || customInSelection.length === 0 || !latest.current.onCustomColPaste) return;
        event.preventDefault();
        latest.current.onCustomColPaste(dataRows(), customInSelection[0]);
      }
    };

    const onPaste = (event: ClipboardEvent) => {
      const editor = insideTable();
      if (!editor || editor.dataset.row === undefined || editor.dataset.col === undefined) return;
      const text = event.clipboardData?.getData("text/plain") ?? "";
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

    const endDrag = () => {
      dragging.current = false;
      shiftPress.current = false;
    };

    window.addEventListener("keydown", onKeyDown);
    window.addEventListener("paste", onPaste);
    window.addEventListener("mouseup", endDrag);
    return () => {
      window.removeEventListener("keydown", onKeyDown);
      window.removeEventListener("paste", onPaste);
      window.removeEventListener("mouseup", endDrag);
    };
    // Everything is read through refs, so the listeners are set once.
  }, []);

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

  const cellAt = (target: EventTarget) => {
    const td = target instanceof Element ? target.closest<HTMLElement>("td[data-col]") : null;
    const tr = td?.closest<HTMLElement>("tr[data-index]");
    if (!td || !tr) return null;
    return { display: Number(tr.dataset.index), col: Number(td.dataset.col) };
  };

  const onBodyMouseDown = (event: ReactMouseEvent) => {
    const cell = cellAt(event.target);
    if (!cell || collapsed.has(cell.col)) return;
    const target = event.target;
    if (!(target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement)) event.preventDefault();
    if (event.shiftKey) {
      shiftPress.current = true;
      setSelection(extendSelection(selectionRef.current, cell.display, cell.col));
      return;
    }
    dragging.current = true;
    setSelection(cellSelection(cell.display, cell.col));
    latest.current.onCustomColSelect?.(order.dataRowAt(cell.display), cell.col);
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
      if (!(from instanceof Node && tr.contains(from))) latest.current.onRowFocus?.(row);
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
    latest.current.onRowBlur?.(order.dataRowAt(Number(tr.dataset.index)));
  };

  const sortedColumn = sortState?.column ?? null;
  const { widths, minWidth } = useGridColumnWidths({
    headers,
    columnWidths: props.columnWidths,
    sortedColumn,
    hidden,
    collapsed,
    fixed: props.fixedColumns,
    contentSized: props.contentSizedColumns,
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
                    sortable={!!sortableColumns?.has(col) && !!props.onToggleSort}
                    sorted={sortedColumn === col ? sortState!.direction : null}
                    col={col}
                    actions={headerActions}
                    collapsible={!!props.onColumnCollapseToggle}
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
                    above={item.index > 0 ? (rows[order.dataRowAt(item.index - 1)] ?? EMPTY_ROW) : EMPTY_ROW}
                    selected={selectionOf(item.index)}
                    extra={props.extraRowData?.[row]}
                    context={props.renderContext}
                    layout={layout}
                    measure={virtualizer.measureElement}
                    owner={latest}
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
                if (!(rows[row] ?? EMPTY_ROW).some((cell) => cell.trim() !== "")) return null;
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
                      // commits and leaves its row) before rows move under it.
                      const active = document.activeElement;
                      if (active instanceof HTMLElement && tableRef.current?.contains(active)) active.blur();
                      latest.current.onDeleteRow?.(row);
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
  /** The cells of the row shown above: suggestions come from it. */
  above: readonly string[];
  selected: ColumnRange | null;
  extra: unknown;
  context: unknown;
  layout: ColumnLayout;
  measure: (element: Element | null) => void;
  /** The owner's latest properties; read, never compared. */
  owner: { current: SpreadsheetGridProps };
  /** The focused row's form (see RowFormContext); the other rows have none. */
  formId: string | undefined;
}

// The focused row's form (see RowFormContext) is never sent.
const preventSubmit = (event: FormEvent) => event.preventDefault();

const GridRow = memo(function GridRow({ display, row, cells, selected, layout, measure, owner, formId }: GridRowProps) {
  const { renderCell, renderRowNumber, getSuggestion } = owner.current;
  return (
    <tr ref={measure} data-index={display} className="group/row">
      <td className="border-r border-b bg-surface-subtle px-1 text-center align-middle text-xs text-muted-foreground tabular-nums">
        {formId && <form id={formId} hidden onSubmit={preventSubmit} />}
        {renderRowNumber ? renderRowNumber(row) : row + 1}
      </td>
      <RowFormContext.Provider value={formId}>
        {layout.visible.map((col) => {
          const isCollapsed = layout.collapsed.has(col);
          const inSelection = !!selected && col >= selected.startCol && col <= selected.endCol;
          const custom = renderCell?.(row, col);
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
                <GridTextCell
                  row={row}
                  col={col}
                  value={cells[col] ?? ""}
                  suggestion={getSuggestion?.(row, col)}
                  collapsed={isCollapsed}
                />
              )}
            </td>
          );
        })}
      </RowFormContext.Provider>
    </tr>
  );
});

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
