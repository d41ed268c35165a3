// The continuous layouts that go to the system print dialog: the engine cuts
// them into pages itself. A costume sheet starts a printed page per story day;
// rows and costume boxes are never split.
//
// WebKitGTK, the desktop window's engine, ignores break-inside on table rows
// and splits a tall row across two printed pages; it honours it on a table.
// There every row (a header or costume box together with the row after it)
// is a table of its own, on the same columns. Elsewhere the rows stay in one
// table, whose header the engine repeats on every page; WebKit repeats none.
//
// A row higher than a printed page cannot stay whole: it is drawn in parts
// that end between two of its lines, each well within a page, the later ones
// headed "(cont.)". The layouts have a fixed width (A4's, within the print
// margins), so the lines fall on paper where they fell when measured; a
// printer that shrinks the page shrinks the parts with it. In the desktop
// window WebKit splits such a row between its lines itself (see usePrintParts).

import { type ReactNode, useLayoutEffect, useMemo, useRef, useState } from "react";
import { createPortal } from "react-dom";
import type { Character, SceneWithCoCharacters, StoryDay, StoryDayWithScenes } from "../base/api/types";
import {
  type AssignmentsByScene,
  buildContinuityRows,
  buildCostumeSheetRows,
  CONTINUITY_COLUMN_WIDTHS,
  COSTUME_SHEET_COLUMN_WIDTHS,
  type CostumesById,
  type DetailsById,
  keepsWithNext,
  type LocationsById,
  PORTRAIT_WIDTH_PX,
  type PrintRow,
  type RowContext,
} from "./page-model";
import { printsInDesktopWindow } from "./print-job";
import { PrintColGroup, PrintRow as PrintRowView, PrintRows, PrintTableHeader, type RowVariant, TopBox } from "./print-rows";
import { PrintScope, usePrintTexts } from "./print-scope";
import { documentRoot, pc, printStyles } from "./print-styles";
import { characterTitle, dayLabel, notesColumnTitle } from "./print-text";
import { hiddenContainer, measuredScale } from "./row-measurer";
import { lineCuts, type PageRow, partsOf, splitRow } from "./row-parts";

/** The width of the continuous layouts, on screen and on paper: an A4 page within margins of 0.5 in. */
export const PRINT_LAYOUT_WIDTH_PX = PORTRAIT_WIDTH_PX - 96;
/** The most of a tall row that one printed part holds: well within an A4 or Letter page under its repeated table header. */
export const PRINT_PART_ROOM = 860;

/**
 * Whether a row might be higher than a printed page: a text of hundreds of
 * characters or dozens of lines (a line in the narrowest column holds about
 * ten wide letters). A generous guess, so that only such rows are measured.
 */
export function mayNeedParts(row: PrintRow): boolean {
  const texts =
    row.kind === "scene"
      ? [row.scene.scene.synopsis, row.scene.actor_notes, row.assignment?.notes, row.costume?.name]
      : row.kind === "costume-box"
        ? [row.run.costume.name, row.run.costume.description, row.run.costume.notes]
        : [];
  const names = row.kind === "scene" ? [...row.scene.co_principals, ...row.scene.co_extras].map((c) => c.character_name) : [];
  const all = [...texts, ...names].filter((text): text is string => !!text);
  const characters = all.reduce((sum, text) => sum + text.length, 0);
  const lines = all.reduce((sum, text) => sum + text.split("\n").length, 0);
  return characters > 500 || lines > 40;
}

/**
 * The rows as they print: each row that is higher than `PRINT_PART_ROOM` in
 * its parts. The rows that might be that high are measured once, off screen at
 * the print width, before the layout reaches the printer (the measuring is
 * done in the same commit that mounts the layout).
 */
function usePrintParts(rows: readonly PrintRow[], widths: readonly number[], variant: RowVariant) {
  // WebKit lays out a printout with other line heights than the screen (its print fonts are not
  // hinted), so parts measured on screen would end inside a line there. It splits a tall row
  // between two lines by itself, which keeps every line, though without the "(cont.)".
  const candidates = useMemo(
    () => (printsInDesktopWindow() ? [] : rows.flatMap((row, index) => (mayNeedParts(row) ? [index] : []))),
    [rows],
  );
  const [measured, setMeasured] = useState<{ rows: readonly PrintRow[]; tall: Map<number, { height: number; cuts: number[] }> } | null>(
    null,
  );
  const body = useRef<HTMLTableSectionElement>(null);
  const pending = candidates.length > 0 && measured?.rows !== rows;

  useLayoutEffect(() => {
    const element = body.current;
    if (!pending || !element) return;
    const scale = measuredScale(element, PRINT_LAYOUT_WIDTH_PX);
    const tall = new Map<number, { height: number; cuts: number[] }>();
    Array.from(element.children).forEach((block, k) => {
      const height = Math.ceil(block.getBoundingClientRect().height / scale - 0.01);
      if (height > PRINT_PART_ROOM) tall.set(candidates[k], { height, cuts: lineCuts(block, scale) });
    });
    setMeasured({ rows, tall });
  }, [pending, rows, candidates]);

  const printed = useMemo((): readonly PageRow<PrintRow>[] => {
    if (!measured || measured.rows !== rows || measured.tall.size === 0) return rows;
    return rows.flatMap((row, index): PageRow<PrintRow>[] => {
      const tall = measured.tall.get(index);
      return tall ? partsOf(row, splitRow(tall.height, tall.cuts, PRINT_PART_ROOM, PRINT_PART_ROOM)) : [row];
    });
  }, [measured, rows]);

  const measurer = pending
    ? createPortal(
        <PrintScope>
          <div aria-hidden data-print-measurer="" style={hiddenContainer(PRINT_LAYOUT_WIDTH_PX)}>
            <table className={pc("table")}>
              <PrintColGroup widths={widths} />
              <tbody ref={body}>
                {candidates.map((index) => (
                  <PrintRowView key={index} row={rows[index]} variant={variant} />
                ))}
              </tbody>
            </table>
          </div>
        </PrintScope>,
        document.body,
      )
    : null;
  return { printed, measurer };
}

export interface PrintLayoutProps {
  character: Character;
  story_days: readonly StoryDayWithScenes[];
  unassigned_scenes: readonly SceneWithCoCharacters[];
  locationsById: LocationsById;
  detailsById: DetailsById;
  assignmentsByScene: AssignmentsByScene;
  costumesById: CostumesById;
  printMode: string;
}

function useRowContext(props: PrintLayoutProps): RowContext {
  const { character, locationsById, detailsById, assignmentsByScene, costumesById, printMode } = props;
  return useMemo(
    () => ({ characterId: character.id, locationsById, detailsById, assignmentsByScene, costumesById, printMode }),
    [character.id, locationsById, detailsById, assignmentsByScene, costumesById, printMode],
  );
}

/** The rows in unbroken groups: a header or a costume box goes with the row (or part) after it. */
export function unbrokenGroups<R extends { kind: string }>(rows: readonly R[]): R[][] {
  const groups: R[][] = [];
  let open: R[] = [];
  for (const row of rows) {
    open.push(row);
    if (!keepsWithNext(row.kind)) {
      groups.push(open);
      open = [];
    }
  }
  if (open.length > 0) groups.push(open);
  return groups;
}

interface RowsTableProps {
  widths: readonly number[];
  header: ReactNode;
  rows: readonly PrintRow[];
  variant: RowVariant;
}

function RowsTable({ widths, header, rows, variant }: RowsTableProps) {
  const { printed, measurer } = usePrintParts(rows, widths, variant);
  const groups = useMemo(() => (printsInDesktopWindow() ? unbrokenGroups(printed) : [printed]), [printed]);
  return (
    <>
      {measurer}
      {groups.map((group, index) => (
        <table key={index} className={pc("table", groups.length > 1 && "unbroken")}>
          <PrintColGroup widths={widths} />
          {index === 0 && header}
          <tbody>
            <PrintRows rows={group} variant={variant} widths={widths} />
          </tbody>
        </table>
      ))}
    </>
  );
}

function useHeaderTitles(printMode: string): string[] {
  const t = usePrintTexts();
  return [t("continuity_col_scene"), t("print_col_with"), t("continuity_col_synopsis"), notesColumnTitle(t, printMode)];
}

function ContinuityListBody(props: PrintLayoutProps) {
  const { character, story_days, unassigned_scenes, printMode } = props;
  const context = useRowContext(props);
  const rows = useMemo(() => buildContinuityRows(story_days, unassigned_scenes, context), [story_days, unassigned_scenes, context]);
  const titles = useHeaderTitles(printMode);
  return (
    <div data-print-layout="list" style={{ ...documentRoot, width: PRINT_LAYOUT_WIDTH_PX }}>
      <div style={{ marginBottom: 12, paddingBottom: 6, borderBottom: "2px solid #000000" }}>
        <div style={printStyles.characterName}>{characterTitle(character)}</div>
        {character.actor_name && <div style={printStyles.actorName}>{character.actor_name}</div>}
      </div>
      <RowsTable widths={CONTINUITY_COLUMN_WIDTHS} header={<PrintTableHeader titles={titles} />} rows={rows} variant="list" />
    </div>
  );
}

interface CostumeSheetPrintLayoutProps extends PrintLayoutProps {
  projectTitle: string;
}

interface SheetSection {
  key: string;
  storyDay: StoryDay | null;
  scenes: readonly SceneWithCoCharacters[];
}

function CostumeSheetBody(props: CostumeSheetPrintLayoutProps) {
  const { story_days, unassigned_scenes } = props;
  const sections: SheetSection[] = [
    ...story_days.map((day, index) => ({ key: `day-${index}-${day.story_day.id}`, storyDay: day.story_day, scenes: day.scenes })),
    ...(unassigned_scenes.length > 0 ? [{ key: "unassigned", storyDay: null, scenes: unassigned_scenes }] : []),
  ];
  return (
    <div data-print-layout="sheet" style={{ ...documentRoot, width: PRINT_LAYOUT_WIDTH_PX }}>
      {sections.map((section, index) => (
        <section
          key={section.key}
          data-pdf-section=""
          style={index === 0 ? { breakBefore: "avoid", pageBreakBefore: "avoid" } : { breakBefore: "page", pageBreakBefore: "always" }}
        >
          <CostumeSheetPrintHeader {...props} storyDay={section.storyDay} />
          <CostumeSheetDayBlock {...props} storyDay={section.storyDay} scenes={section.scenes} />
        </section>
      ))}
    </div>
  );
}

function CostumeSheetPrintHeader({
  character,
  projectTitle,
  storyDay,
}: CostumeSheetPrintLayoutProps & { storyDay: StoryDay | null }) {
  const t = usePrintTexts();
  return (
    <div
      data-print-part="sheet-header"
      style={{
        display: "flex",
        justifyContent: "space-between",
        alignItems: "flex-end",
        gap: 12,
        paddingBottom: 6,
        borderBottom: "1px solid #cccccc",
        marginBottom: 10,
      }}
    >
      <div>
        {projectTitle && <div style={{ fontSize: "7.5pt", color: "#888888", marginBottom: 2 }}>{projectTitle}</div>}
        <div style={{ fontSize: "13pt", fontWeight: 700 }}>{characterTitle(character)}</div>
        {character.actor_name && <div style={printStyles.actorName}>{character.actor_name}</div>}
      </div>
      <div style={{ fontSize: "9pt", color: "#555555", textAlign: "right" }}>{dayLabel(t, storyDay)}</div>
    </div>
  );
}

function CostumeSheetDayBlock(props: CostumeSheetPrintLayoutProps & { storyDay: StoryDay | null; scenes: readonly SceneWithCoCharacters[] }) {
  const t = usePrintTexts();
  const context = useRowContext(props);
  const { rows, topRun } = useMemo(() => buildCostumeSheetRows(props.scenes, 0, context), [props.scenes, context]);
  const titles = useHeaderTitles(props.printMode);
  return (
    <div>
      <div
        data-print-part="day-bar"
        style={{ background: "#1a1a1a", color: "#ffffff", padding: "6px 10px", fontWeight: 700, fontSize: "10pt" }}
      >
        {dayLabel(t, props.storyDay)}
      </div>
      <TopBox run={topRun} />
      <RowsTable
        widths={COSTUME_SHEET_COLUMN_WIDTHS}
        header={<PrintTableHeader titles={titles} accentLast />}
        rows={rows}
        variant="costume"
      />
    </div>
  );
}

export function ContinuityListPrintLayout(props: PrintLayoutProps) {
  return (
    <PrintScope>
      <ContinuityListBody {...props} />
    </PrintScope>
  );
}

export function CostumeSheetPrintLayout(props: CostumeSheetPrintLayoutProps) {
  return (
    <PrintScope>
      <CostumeSheetBody {...props} />
    </PrintScope>
  );
}
