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
import "../../base/i18n";
import { StrictMode, useLayoutEffect, useMemo, useState } from "react";
import { createRoot } from "react-dom/client";
import type { GridColumn, GridSort } from "../grid-columns";
import type { CellChange } from "../grid-rows";
import { incrementTrailingNumber } from "../increment-trailing-number";
import { SpreadsheetGrid } from "../spreadsheet-grid";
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
const MODEL = [
  { key: "role", header: "Role #", width: "8rem" },
  { key: "name", header: "Character Name", width: "14rem" },
  { key: "actor", header: "Actor", width: "14rem" },
  { key: "notes", header: "Notes", width: "14rem" },
];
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
  const rows = useGridRows({ numCols: MODEL.length, minRows: 0, initialTextRows: initial });
  // Before the first paint, so a test that sees the grid can read its rows.
  useLayoutEffect(() => {
    window.gridHarness = { rows: rows.getTextRows };
  }, [rows.getTextRows]);
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(new Set());
  const [sort, setSort] = useState<GridSort | null>(null);
  const { textRows } = rows;
  const context = useMemo(() => ({ textRows }), [textRows]);
  const rowOrder = useMemo(
    () => (params.has("reversed") ? textRows.map((_, i) => textRows.length - 1 - i) : undefined),
    [textRows],
  );
  const setCell = ({ row, col, value }: CellChange) => {
    rows.updateRow(row, (cells) => (cells[col] = value));
    rows.markDirty(row);
  };

  const columns: GridColumn[] = MODEL.map((model, col) => ({
    ...model,
    hidden: HIDDEN.has(col),
    collapsed: collapsed.has(model.key),
    sortable: params.has("sortable"),
    multiline: col === AREA_COL,
    suggest:
      col === 0
        ? ({ above }) => (above ? incrementTrailingNumber(above[0] ?? "") : undefined)
        : col === SUGGEST_COL
          ? ({ above }) => above?.[col]?.trim() || undefined
          : undefined,
    renderCell:
      col === SUGGEST_COL
        ? ({ row, value, suggestion }) => (
            <SuggestCell
              value={value}
              onChange={(next) => setCell({ row, col, value: next })}
              rowIndex={row}
              colIndex={col}
              options={OPTIONS}
              placeholder={suggestion}
            />
          )
        : col === AREA_COL
          ? ({ row, value }) => (
              <TextAreaCell value={value} onChange={(next) => setCell({ row, col, value: next })} rowIndex={row} colIndex={col} />
            )
          : undefined,
  }));

  return (
    <div className="flex h-full flex-col">
      <SpreadsheetGrid
        label="Harness grid"
        columns={columns}
        rows={textRows}
        minRows={0}
        onRowChange={setCell}
        onBatchChange={({ changes }) => {
          for (const change of changes) rows.markDirty(change.row);
          rows.applyTextChanges(changes);
        }}
        onAddRow={rows.addRow}
        onDeleteRow={({ row }) => rows.removeRow(row)}
        rowOrder={rowOrder}
        onToggleCollapse={
          params.has("collapsible")
            ? ({ key }) =>
                setCollapsed((current) => {
                  const next = new Set(current);
                  if (!next.delete(key)) next.add(key);
                  return next;
                })
            : undefined
        }
        sort={sort}
        onToggleSort={({ key }) =>
          setSort((current) =>
            current?.key === key && current.direction === "asc" ? { key, direction: "desc" } : { key, direction: "asc" },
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
