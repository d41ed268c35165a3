// A bare grid of many rows for the interface benchmark (e2e/bench). Built by
// its own Vite configuration into e2e/bench/.pages; never part of the shipped
// interface. The owner is as thin as the character tables: rows in the row
// store, every row re-rendered when the rows change (through the render
// context), suggestions from the row above.

import "./bench.css";
import "../../shell/i18n";
import { StrictMode, useMemo, useState } from "react";
import { createRoot } from "react-dom/client";
import { incrementTrailingNumber } from "../increment-trailing-number";
import { SpreadsheetGrid } from "../spreadsheet-grid";
import { useGridRows } from "../use-grid-rows";

const params = new URLSearchParams(location.search);
const ROW_COUNT = Number(params.get("rows") ?? 5000);
const HEADERS = ["Role #", "Character Name", "Actor", "Notes"];
const WIDTHS = ["8rem", "14rem", "14rem", "14rem"];

function generatedRows() {
  return Array.from({ length: ROW_COUNT }, (_, i) => [
    String(i + 1),
    `Character ${i + 1}`,
    i % 3 === 0 ? "" : `Actor ${i + 1}`,
    i % 7 === 0 ? `Note for row ${i + 1}` : "",
  ]);
}

function BenchGrid() {
  const [initial] = useState(generatedRows);
  const rows = useGridRows({ numCols: HEADERS.length, minRows: 20, initialTextRows: initial });
  const { textRows } = rows;
  const context = useMemo(() => ({ textRows }), [textRows]);
  return (
    <div className="flex h-full flex-col">
      <SpreadsheetGrid
        label="Benchmark grid"
        headers={HEADERS}
        columnWidths={WIDTHS}
        rows={textRows}
        onRowChange={(row, col, value) => {
          rows.updateRow(row, (cells) => (cells[col] = value));
          rows.markDirty(row);
        }}
        onBatchChange={(changes) => {
          for (const change of changes) rows.markDirty(change.row);
          rows.applyTextChanges(changes);
        }}
        onAddRow={rows.addRow}
        onDeleteRow={rows.removeRow}
        getSuggestion={(row, col) =>
          col === 0 && row > 0 ? incrementTrailingNumber(rows.getTextRows()[row - 1]?.[0] ?? "") : undefined
        }
        renderContext={context}
      />
    </div>
  );
}

function BenchPage() {
  const [shown, setShown] = useState(false);
  return shown ? (
    <BenchGrid />
  ) : (
    <button type="button" className="m-8 rounded-lg border px-3 py-1.5" onClick={() => setShown(true)}>
      Show grid
    </button>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <BenchPage />
  </StrictMode>,
);
