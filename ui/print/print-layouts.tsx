// The continuous layouts that go to the system print dialog: the engine cuts
// them into pages itself. A costume sheet starts a printed page per story day;
// rows and costume boxes are never split.
//
// WebKitGTK, the desktop window's engine, ignores break-inside on table rows
// and splits a tall row across two printed pages; it honours it on a table.
// There every row (a header or costume box together with the row after it)
// is a table of its own, on the same columns. Elsewhere the rows stay in one
// table, whose header the engine repeats on every page; WebKit repeats none.

import { type ReactNode, useMemo } from "react";
import type { Character, SceneWithCoCharacters, StoryDay, StoryDayWithScenes } from "../shell/api/types";
import {
  type AssignmentsByScene,
  buildContinuityRows,
  buildCostumeSheetRows,
  CONTINUITY_COLUMN_WIDTHS,
  COSTUME_SHEET_COLUMN_WIDTHS,
  type CostumesById,
  type DetailsById,
  type LocationsById,
  type PrintRow,
  type RowContext,
} from "./page-model";
import { printsInDesktopWindow } from "./print-job";
import { PrintColGroup, PrintRows, PrintTableHeader, type RowVariant, TopBox } from "./print-rows";
import { PrintScope, usePrintTexts } from "./print-scope";
import { documentRoot, pc, printStyles } from "./print-styles";
import { characterTitle, dayLabel, notesColumnTitle } from "./print-text";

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

/** The rows in unbroken groups: a header or a costume box goes with the row after it. */
export function unbrokenGroups(rows: readonly PrintRow[]): PrintRow[][] {
  const groups: PrintRow[][] = [];
  let open: PrintRow[] = [];
  for (const row of rows) {
    open.push(row);
    if (row.kind === "scene") {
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
  const groups = useMemo(() => (printsInDesktopWindow() ? unbrokenGroups(rows) : [rows]), [rows]);
  return groups.map((group, index) => (
    <table key={index} className={pc("table", groups.length > 1 && "unbroken")}>
      <PrintColGroup widths={widths} />
      {index === 0 && header}
      <tbody>
        <PrintRows rows={group} variant={variant} />
      </tbody>
    </table>
  ));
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
    <div data-print-layout="list" style={documentRoot}>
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
    <div data-print-layout="sheet" style={documentRoot}>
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
