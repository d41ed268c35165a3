// The one set of inline styles of every printed row, page and layout. Colours
// are hex: the documents keep their own black, greys and white whatever the
// interface's theme, and the PDF renderer reads no other colour syntax.

import type { CSSProperties } from "react";

/** Liberation Sans stands in for Arial where Arial is not installed; its metrics are the same. */
export const PRINT_FONT_FAMILY = "Arial, Helvetica, sans-serif";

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
  photoBox: {
    border: "1.5px dashed #aaaaaa",
    height: "7.5cm",
    width: "100%",
    boxSizing: "border-box",
    display: "flex",
    alignItems: "center",
    justifyContent: "center",
    marginBottom: 8,
  },
} satisfies Record<string, CSSProperties>;

/** The root of every document: its own colours, printed with their backgrounds. */
export const documentRoot: CSSProperties = {
  fontFamily: PRINT_FONT_FAMILY,
  fontSize: "8.5pt",
  color: "#000000",
  background: "#ffffff",
  WebkitPrintColorAdjust: "exact",
  printColorAdjust: "exact",
};

/** A row or box that the printed page must not split. */
export const unbroken: CSSProperties = { breakInside: "avoid", pageBreakInside: "avoid" };
