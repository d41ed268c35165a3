// A bare grid for the interface benchmark and the grid's browser tests
// (e2e/bench, e2e/browser/grid.test.ts). Built by its own Vite configuration;
// never part of the shipped interface. The owner is as thin as the character
// tables: rows in the row store, every row re-rendered when the rows change
// (through the render context), suggestions from the row above. The query
// string switches on what a test needs:
//   rows=N                 number of rows (default 5000)
//   hidden=1,2             hidden columns
//   collapsible            collapse handles on the headers
//   sortable               sortable headers (the sort state is kept, the rows are not sorted)
//   reversed               rows shown in reverse data order (a sorted grid)
//   suggest=C, area=C      column C as a suggestion cell / a text area cell
// The rows as the owner holds them are at window.gridHarness.rows().

import "./harness.css";
import "../../shell/i18n";
import { StrictMode, useMemo, useState } from "react";
import { createRoot } from "react-dom/client";
import { incrementTrailingNumber } from "../increment-trailing-number";
import { type SortState, SpreadsheetGrid } from "../spreadsheet-grid";
import { SuggestCell } from "../suggest-cell";
import { TextAreaCell } from "../text-area-cell";
import { useGridRows } from "../use-grid-rows";

declare global {
  interface Window {
    gridHarness?: { rows(): readonly string[][] };
  }
}

const params = new URLSearchParams(location.search);
const ROW_COUNT = Number(params.get("rows") ?? 5000);
const columnSet = (name: string) =>
  new Set((params.get(name) ?? "").split(",").filter((text) => text !== "").map(Number));
const HIDDEN = columnSet("hidden");
const SUGGEST_COL = params.has("suggest") ? Number(params.get("suggest")) : null;
const AREA_COL = params.has("area") ? Number(params.get("area")) : null;
const HEADERS = ["Role #", "Character Name", "Actor", "Notes"];
const WIDTHS = ["8rem", "14rem", "14rem", "14rem"];
const OPTIONS = ["Studio", "Studio B", "Harbour", "Old Town"];

function generatedRows() {
  return Array.from({ length: ROW_COUNT }, (_, i) => [
    String(i + 1),
    `Character ${i + 1}`,
    i % 3 === 0 ? "" : `Actor ${i + 1}`,
    i % 7 === 0 ? `Note for row ${i + 1}` : "",
  ]);
}

function HarnessGrid() {
  const [initial] = useState(generatedRows);
  const rows = useGridRows({ numCols: HEADERS.length, minRows: 0, initialTextRows: initial });
  window.gridHarness = { rows: rows.getTextRows };
  const [collapsed, setCollapsed] = useState<ReadonlySet<number>>(new Set());
  const [sortState, setSortState] = useState<SortState | null>(null);
  const { textRows } = rows;
  const context = useMemo(() => ({ textRows }), [textRows]);
  const rowOrder = useMemo(
    () => (params.has("reversed") ? textRows.map((_, i) => textRows.length - 1 - i) : undefined),
    [textRows],
  );
  const setCell = (row: number, col: number, value: string) => {
    rows.updateRow(row, (cells) => (cells[col] = value));
    rows.markDirty(row);
  };

  return (
    <div className="flex h-full flex-col">
      <SpreadsheetGrid
        label="Harness grid"
        headers={HEADERS}
        columnWidths={WIDTHS}
        rows={textRows}
        minRows={0}
        onRowChange={setCell}
        onBatchChange={(changes) => {
          for (const change of changes) rows.markDirty(change.row);
          rows.applyTextChanges(changes);
        }}
        onAddRow={rows.addRow}
        onDeleteRow={rows.removeRow}
        getSuggestion={(row, col) =>
          col === 0 && row > 0 ? incrementTrailingNumber(rows.getTextRows()[row - 1]?.[0] ?? "") : undefined
        }
        renderCell={(row, col) => {
          const value = textRows[row]?.[col] ?? "";
          if (col === SUGGEST_COL) {
            const above = row > 0 ? textRows[row - 1]?.[col]?.trim() : undefined;
            return (
              <SuggestCell
                value={value}
                onChange={(next) => setCell(row, col, next)}
                rowIndex={row}
                colIndex={col}
                options={OPTIONS}
                placeholder={above || undefined}
              />
            );
          }
          if (col === AREA_COL) {
            return <TextAreaCell value={value} onChange={(next) => setCell(row, col, next)} rowIndex={row} colIndex={col} />;
          }
          return undefined;
        }}
        rowOrder={rowOrder}
        hiddenColumns={HIDDEN.size > 0 ? HIDDEN : undefined}
        collapsedColumns={collapsed}
        onColumnCollapseToggle={
          params.has("collapsible")
            ? (col) =>
                setCollapsed((current) => {
                  const next = new Set(current);
                  if (!next.delete(col)) next.add(col);
                  return next;
                })
            : undefined
        }
        sortableColumns={params.has("sortable") ? new Set([0, 1, 2, 3]) : undefined}
        sortState={sortState}
        onToggleSort={(col) =>
          setSortState((current) =>
            current?.column === col && current.direction === "asc" ? { column: col, direction: "desc" } : { column: col, direction: "asc" },
          )
        }
        renderContext={context}
      />
    </div>
  );
}

function HarnessPage() {
  const [shown, setShown] = useState(params.has("open"));
  return shown ? (
    <HarnessGrid />
  ) : (
    <button type="button" className="m-8 rounded-lg border px-3 py-1.5" onClick={() => setShown(true)}>
      Show grid
    </button>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <HarnessPage />
  </StrictMode>,
);
