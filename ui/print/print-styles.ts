// The one set of styles of every printed row, page and layout. Colours are
// hex: the documents keep their own black, greys and white whatever the
// interface's theme, and the PDF renderer reads no other colour syntax.
//
// The rules are written once here and reach the documents as a stylesheet of
// `qp-` classes: a long document draws thousands of cells, and a class costs
// the browser far less than the same properties set inline on every cell.

import type { CSSProperties } from "react";

/** Liberation Sans stands in for Arial where Arial is not installed; its metrics are the same. */
export const PRINT_FONT_FAMILY = "Arial, Helvetica, sans-serif";

const unbrokenRule: CSSProperties = { breakInside: "avoid", pageBreakInside: "avoid" };

const photoBox: CSSProperties = {
  border: "1.5px dashed #aaaaaa",
  height: "7.5cm",
  width: "100%",
  boxSizing: "border-box",
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
  marginBottom: 8,
};

export const printStyles = {
  table: {
    width: "100%",
    borderCollapse: "collapse",
    tableLayout: "fixed",
    fontFamily: PRINT_FONT_FAMILY,
    fontSize: "8.5pt",
  },
  th: {
    padding: "5px 8px 8px",
    textAlign: "left",
    fontSize: "7.5pt",
    fontWeight: 700,
    textTransform: "uppercase",
    letterSpacing: "0.04em",
    color: "#555555",
    border: "1px solid #999999",
    background: "#f5f5f5",
    lineHeight: 1.2,
    whiteSpace: "nowrap",
    overflow: "hidden",
    textOverflow: "ellipsis",
  },
  td: {
    padding: "6px 8px 10px",
    verticalAlign: "top",
    border: "0.5px solid #cccccc",
    fontSize: "8.5pt",
    lineHeight: 1.35,
    overflowWrap: "anywhere",
  },
  dayHeader: {
    padding: "5px 6px",
    fontWeight: 700,
    fontSize: "9pt",
    background: "#e8e8e8",
    border: "1px solid #999999",
  },
  characterName: { fontSize: "15pt", fontWeight: 700 },
  actorName: { fontSize: "10pt", color: "#555555", marginTop: 2 },
  sceneNumber: { fontWeight: 700, fontFamily: "monospace", whiteSpace: "nowrap", color: "#000000" },
  sceneTitle: { fontSize: "8pt", color: "#444444" },
  notesAccent: { fontWeight: 700 },
  photoBox,

  // The parts of rows and boxes.
  unbroken: unbrokenRule,
  headerRow: { ...unbrokenRule, breakAfter: "avoid", pageBreakAfter: "avoid" },
  unassignedHeader: { color: "#777777" },
  dayDate: { float: "right", fontWeight: 400, fontSize: "8.5pt", color: "#555555" },
  sceneLine: { display: "flex", justifyContent: "space-between", alignItems: "baseline", gap: 4 },
  sceneNumberCostume: { fontSize: "9pt" },
  sceneWhere: { fontWeight: 700, color: "#000000", fontSize: "8.5pt", marginTop: 2 },
  withList: { color: "#333333" },
  withCostume: { fontSize: "8pt", color: "#444444" },
  notes: { whiteSpace: "pre-wrap" },
  // A multi-line field (a synopsis, a costume's description) prints on the lines it was typed on.
  lines: { whiteSpace: "pre-line" },
  boxCell: { padding: "4px 0", border: "none" },
  // At least the 7.5 cm of a photo; a longer description makes the box grow rather than be cut.
  costumeBox: { ...photoBox, ...unbrokenRule, height: "auto", minHeight: "7.5cm", alignItems: "stretch", justifyContent: "flex-start" },
  costumeBoxInfo: {
    width: "38%",
    padding: "10px 12px",
    borderRight: "1.5px dashed #aaaaaa",
    display: "flex",
    flexDirection: "column",
    gap: 4,
    boxSizing: "border-box",
    overflowWrap: "anywhere",
  },
  costumeName: { fontSize: "10.5pt", fontWeight: 700 },
  costumeDescription: { fontSize: "8.5pt", color: "#333333", whiteSpace: "pre-line" },
  costumeNotes: { fontSize: "8pt", color: "#666666", fontStyle: "italic", whiteSpace: "pre-line" },
  costumeBoxPhoto: { flex: 1, display: "flex", alignItems: "center", justifyContent: "center" },
  photoPlaceholder: { color: "#bbbbbb", fontSize: "8.5pt" },
  overviewPrincipals: { fontWeight: 600 },
  overviewOthers: { color: "#666666" },
  overviewOthersBelow: { marginTop: 2 },
  // A cell across the whole table that draws a block of its own (a top box, a part of a tall row).
  wholeCell: { padding: 0, border: "none" },
  partContinued: {
    boxSizing: "border-box",
    padding: "0 8px",
    lineHeight: "17px",
    fontSize: "7.5pt",
    fontStyle: "italic",
    color: "#666666",
    background: "#f5f5f5",
    border: "0.5px solid #cccccc",
    borderBottom: "none",
    whiteSpace: "nowrap",
    overflow: "hidden",
    textOverflow: "ellipsis",
  },
  partEdge: { boxSizing: "border-box", borderTop: "1.5px dashed #999999" },
  partWindow: { overflow: "hidden", position: "relative" },
} satisfies Record<string, CSSProperties>;

export type PrintStyle = keyof typeof printStyles;

/** The class of one rule, or of several joined. */
export function pc(...names: (PrintStyle | false | null | undefined)[]): string {
  return names
    .filter((name): name is PrintStyle => typeof name === "string")
    .map((name) => `qp-${name}`)
    .join(" ");
}

const UNITLESS = new Set(["fontWeight", "lineHeight", "flex", "opacity", "zIndex"]);

function declarations(style: CSSProperties): string {
  return Object.entries(style)
    .map(([property, value]) => {
      const name = property.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`).replace(/^webkit-/, "-webkit-");
      const text = typeof value === "number" && !UNITLESS.has(property) ? `${value}px` : String(value);
      return `${name}: ${text};`;
    })
    .join(" ");
}

/**
 * The stylesheet of the `qp-` classes. A print layout lets everything inside
 * it overflow (the global print rules), except the window of a part of a tall
 * row, which must show only its slice.
 */
export const PRINT_CSS = [
  ...Object.entries(printStyles).map(([name, style]) => `.qp-${name} { ${declarations(style)} }`),
  "@media print { .print-layout .qp-partWindow { overflow: hidden !important; } }",
].join("\n");

/** The root of every document: its own colours, printed with their backgrounds. */
export const documentRoot: CSSProperties = {
  fontFamily: PRINT_FONT_FAMILY,
  fontSize: "8.5pt",
  color: "#000000",
  background: "#ffffff",
  WebkitPrintColorAdjust: "exact",
  printColorAdjust: "exact",
};
