// The fixed pages of an exported document: one A4 page at 96 pixels per inch
// each, drawing exactly the rows the paginator gave it, between a running
// header and a footer that stays at the page's foot. Each page is a
// `data-pdf-section`, so a capture can take the pages one by one.

import type { CSSProperties, ReactNode } from "react";
import type { Character } from "../base/api/types";
import {
  A4_LONG_SIDE_PX,
  CONTINUITY_COLUMN_WIDTHS,
  COSTUME_SHEET_COLUMN_WIDTHS,
  LANDSCAPE_HEIGHT_PX,
  LANDSCAPE_WIDTH_PX,
  OVERVIEW_COLUMN_WIDTHS,
  type OverviewRow,
  PAGE_PADDING,
  PORTRAIT_WIDTH_PX,
  type PrintRow,
} from "./page-model";
import {
  CHARACTER_BLOCK_HEIGHT,
  DAY_BAR_HEIGHT,
  OVERVIEW_TITLE_BLOCK_HEIGHT,
  PAGE_FOOTER_HEIGHT,
  PAGE_HEADER_HEIGHT,
  type SheetPage,
} from "./paginate";
import { OverviewRowView, PartFrame, partLabel, PrintColGroup, PrintRows, PrintTableHeader, TopBox } from "./print-rows";
import { isPart, type PageRow, wholeRow } from "./row-parts";
import { PrintScope, usePrintTexts } from "./print-scope";
import { documentRoot, pc, PRINT_FONT_FAMILY, printStyles } from "./print-styles";
import { characterTitle, dayLabel, headerDate, notesColumnTitle } from "./print-text";

const chromeFont: CSSProperties = { fontFamily: PRINT_FONT_FAMILY, fontSize: "7.5pt", lineHeight: 1.2 };

export function PrintPageHeader({ title, projectTitle, date }: { title?: string; projectTitle?: string; date?: string }) {
  return (
    <div
      data-print-part="page-header"
      style={{
        ...chromeFont,
        height: PAGE_HEADER_HEIGHT - 8,
        boxSizing: "border-box",
        flexShrink: 0,
        display: "flex",
        justifyContent: "space-between",
        alignItems: "baseline",
        gap: 12,
        color: "#666666",
        paddingBottom: 8,
        borderBottom: "1px solid #cccccc",
        marginBottom: 8,
        overflow: "hidden",
        whiteSpace: "nowrap",
      }}
    >
      <span style={{ flex: "1 1 0", overflow: "hidden", textOverflow: "ellipsis" }}>{date ?? headerDate()}</span>
      <span style={{ fontWeight: 600, color: "#333333", fontSize: "8.5pt", overflow: "hidden", textOverflow: "ellipsis" }}>
        {title ?? ""}
      </span>
      <span style={{ flex: "1 1 0", color: "#888888", textAlign: "right", overflow: "hidden", textOverflow: "ellipsis" }}>
        {projectTitle ?? ""}
      </span>
    </div>
  );
}

export function PrintPageFooter({ pageNumber, totalPages }: { pageNumber: number; totalPages: number }) {
  return (
    <div
      data-print-part="page-footer"
      style={{
        ...chromeFont,
        height: PAGE_FOOTER_HEIGHT - 8,
        boxSizing: "border-box",
        flexShrink: 0,
        marginTop: "auto",
        paddingTop: 8,
        borderTop: "1px solid #cccccc",
        textAlign: "center",
        color: "#888888",
      }}
    >
      {pageNumber} / {totalPages}
    </div>
  );
}

function pageStyle(width: number, height: number, cutOff: boolean): CSSProperties {
  return {
    ...documentRoot,
    width,
    height,
    boxSizing: "border-box",
    padding: `${PAGE_PADDING.top}px ${PAGE_PADDING.right}px ${PAGE_PADDING.bottom}px ${PAGE_PADDING.left}px`,
    display: "flex",
    flexDirection: "column",
    overflow: cutOff ? "hidden" : "visible",
    position: "relative",
  };
}

/** The rows' part of a page, 8 above the footer's rule: whatever the paginator could not fit stops there. */
const rowsArea: CSSProperties = { flex: "1 1 auto", minHeight: 0, overflow: "hidden", marginBottom: 8 };

function CharacterBlock({ character }: { character: Character }) {
  return (
    <div
      data-print-part="character-block"
      style={{
        flexShrink: 0,
        boxSizing: "border-box",
        height: CHARACTER_BLOCK_HEIGHT - 10,
        overflow: "hidden",
        paddingBottom: 6,
        borderBottom: "1px solid #cccccc",
        marginBottom: 10,
      }}
    >
      <div style={{ fontSize: "13pt", fontWeight: 700, lineHeight: 1.2 }}>{characterTitle(character)}</div>
      {character.actor_name && <div style={{ ...printStyles.actorName, lineHeight: 1.2 }}>{character.actor_name}</div>}
    </div>
  );
}

function ContinuityTable({
  rows,
  widths,
  variant,
  notesTitle,
}: {
  rows: readonly PageRow<PrintRow>[];
  widths: readonly number[];
  variant: "list" | "costume";
  notesTitle: string;
}) {
  const t = usePrintTexts();
  return (
    <table className={pc("table")}>
      <PrintColGroup widths={widths} />
      <PrintTableHeader
        titles={[t("continuity_col_scene"), t("print_col_with"), t("continuity_col_synopsis"), notesTitle]}
        accentLast={variant === "costume"}
      />
      <tbody>
        <PrintRows rows={rows} variant={variant} widths={widths} />
      </tbody>
    </table>
  );
}

interface ContinuityListPageProps {
  rows: readonly PageRow<PrintRow>[];
  pageNumber: number;
  totalPages: number;
  character: Character;
  projectTitle: string;
  isFirstPage?: boolean;
  printMode: string;
}

function ContinuityListPageBody({
  rows,
  pageNumber,
  totalPages,
  character,
  projectTitle,
  isFirstPage = false,
  printMode,
}: ContinuityListPageProps) {
  const t = usePrintTexts();
  return (
    <div data-pdf-section="" data-page-number={pageNumber} style={pageStyle(PORTRAIT_WIDTH_PX, A4_LONG_SIDE_PX, true)}>
      <PrintPageHeader title={characterTitle(character)} projectTitle={projectTitle} />
      {isFirstPage && <CharacterBlock character={character} />}
      <div style={rowsArea}>
        <ContinuityTable
          rows={rows}
          widths={CONTINUITY_COLUMN_WIDTHS}
          variant="list"
          notesTitle={notesColumnTitle(t, printMode)}
        />
      </div>
      <PrintPageFooter pageNumber={pageNumber} totalPages={totalPages} />
    </div>
  );
}

function DayBar({ children }: { children: ReactNode }) {
  return (
    <div
      data-print-part="day-bar"
      style={{
        flexShrink: 0,
        boxSizing: "border-box",
        height: DAY_BAR_HEIGHT,
        background: "#1a1a1a",
        color: "#ffffff",
        padding: "6px 10px",
        fontWeight: 700,
        fontSize: "10pt",
        lineHeight: 1.2,
        whiteSpace: "nowrap",
        overflow: "hidden",
        textOverflow: "ellipsis",
      }}
    >
      {children}
    </div>
  );
}

/** A day's top box on its page, whole or the part of it that the page holds. */
function TopBoxPart({ row }: { row: PageRow<PrintRow> }) {
  const t = usePrintTexts();
  const box = wholeRow(row);
  if (box.kind !== "top-box") return null;
  return isPart(row) ? (
    <PartFrame part={row} label={partLabel(t, box)}>
      <TopBox run={box.run} />
    </PartFrame>
  ) : (
    <TopBox run={box.run} />
  );
}

interface CostumeSheetPageProps {
  page: SheetPage;
  character: Character;
  projectTitle: string;
  printMode: string;
}

function CostumeSheetPageBody({ page, character, projectTitle, printMode }: CostumeSheetPageProps) {
  const t = usePrintTexts();
  const label = dayLabel(t, page.storyDay);
  // The day's top box (or a part of it) comes first among the rows and is drawn above the table.
  const lead = page.rows[0];
  const topBox = lead !== undefined && wholeRow(lead).kind === "top-box" ? lead : null;
  const rows = topBox ? page.rows.slice(1) : page.rows;
  return (
    <div
      data-pdf-section=""
      data-page-number={page.pageNumber}
      style={pageStyle(PORTRAIT_WIDTH_PX, A4_LONG_SIDE_PX, false)}
    >
      <PrintPageHeader title={characterTitle(character)} projectTitle={projectTitle} />
      {page.isFirstPage && <CharacterBlock character={character} />}
      <DayBar>{page.isContinuation ? `${label} ${t("print_day_continued")}` : label}</DayBar>
      {topBox && (
        <div style={{ flexShrink: 0 }}>
          <TopBoxPart row={topBox} />
        </div>
      )}
      <div style={rowsArea}>
        <ContinuityTable
          rows={rows}
          widths={COSTUME_SHEET_COLUMN_WIDTHS}
          variant="costume"
          notesTitle={notesColumnTitle(t, printMode)}
        />
      </div>
      <PrintPageFooter pageNumber={page.pageNumber} totalPages={page.totalPages} />
    </div>
  );
}

interface OverviewPageProps {
  rows: readonly PageRow<OverviewRow>[];
  pageNumber: number;
  totalPages: number;
  title: string;
  projectTitle: string;
  isFirstPage?: boolean;
}

function OverviewPageBody({ rows, pageNumber, totalPages, title, projectTitle, isFirstPage = false }: OverviewPageProps) {
  const t = usePrintTexts();
  return (
    <div data-pdf-section="" data-page-number={pageNumber} style={pageStyle(LANDSCAPE_WIDTH_PX, LANDSCAPE_HEIGHT_PX, true)}>
      <PrintPageHeader title={title} projectTitle={projectTitle} />
      {isFirstPage && (
        <div
          data-print-part="title-block"
          style={{
            flexShrink: 0,
            boxSizing: "border-box",
            height: OVERVIEW_TITLE_BLOCK_HEIGHT - 10,
            overflow: "hidden",
            paddingBottom: 6,
            borderBottom: "1px solid #cccccc",
            marginBottom: 10,
            fontSize: "13pt",
            fontWeight: 700,
            lineHeight: 1.2,
          }}
        >
          {title}
        </div>
      )}
      <div style={rowsArea}>
        <table className={pc("table")}>
          <PrintColGroup widths={OVERVIEW_COLUMN_WIDTHS} />
          <PrintTableHeader titles={[t("overview_col_scene"), t("overview_col_synopsis"), t("overview_col_characters")]} />
          <tbody>
            {rows.map((row, index) => (
              <OverviewRowView key={index} row={row} />
            ))}
          </tbody>
        </table>
      </div>
      <PrintPageFooter pageNumber={pageNumber} totalPages={totalPages} />
    </div>
  );
}

export function ContinuityListPage(props: ContinuityListPageProps) {
  return (
    <PrintScope>
      <ContinuityListPageBody {...props} />
    </PrintScope>
  );
}

export function CostumeSheetPage(props: CostumeSheetPageProps) {
  return (
    <PrintScope>
      <CostumeSheetPageBody {...props} />
    </PrintScope>
  );
}

export function OverviewPage(props: OverviewPageProps) {
  return (
    <PrintScope>
      <OverviewPageBody {...props} />
    </PrintScope>
  );
}
