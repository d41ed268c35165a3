// The rows of the printed tables, shared by the fixed pages, the continuous
// print layouts and the row measuring, so that a measured row is the drawn row.
// They are drawn inside a PrintScope, which brings their stylesheet and texts.

import { Fragment, type ReactNode } from "react";
import { shorthandLabel } from "../shared/shorthand-label";
import type { Scene, StoryDay } from "../base/api/types";
import {
  type CostumeRun,
  type DetailsById,
  type LocationsById,
  OVERVIEW_COLUMN_WIDTHS,
  type OverviewRow,
  type OverviewSceneRow,
  type PrintRow,
  type SceneRow,
} from "./page-model";
import { TABLE_HEADER_HEIGHT } from "./paginate";
import { isPart, PART_CONTINUED_HEIGHT, PART_EDGE_HEIGHT, type PageRow, type RowPart } from "./row-parts";
import { usePrintTexts } from "./print-scope";
import { pc } from "./print-styles";
import {
  coCharactersText,
  dayLabel,
  locationLine,
  notesCellContent,
  overviewCharacterLines,
  printedSceneNumber,
  type Translate,
} from "./print-text";

export type RowVariant = "list" | "costume";

export function PrintColGroup({ widths }: { widths: readonly number[] }) {
  return (
    <colgroup>
      {widths.map((width, index) => (
        <col key={index} style={{ width: `${width}%` }} />
      ))}
    </colgroup>
  );
}

export function PrintTableHeader({ titles, accentLast = false }: { titles: readonly string[]; accentLast?: boolean }) {
  return (
    <thead>
      <tr style={{ height: TABLE_HEADER_HEIGHT }}>
        {titles.map((title, index) => (
          <th key={index} className={pc("th", accentLast && index === titles.length - 1 && "notesAccent")}>
            {title}
          </th>
        ))}
      </tr>
    </thead>
  );
}

interface PrintSceneCellProps {
  scene: Scene;
  /** The costume sheet's larger scene number. */
  largeNumber?: boolean;
  includeEpisode?: boolean;
  locationLine: string;
}

export function PrintSceneCell({ scene, largeNumber = false, includeEpisode = false, locationLine: where }: PrintSceneCellProps) {
  const t = usePrintTexts();
  const second = [shorthandLabel(scene.int_ext, scene.time_of_day, t), where].filter((part) => part !== "").join(" - ");
  return (
    <td className={pc("td")}>
      <div className={pc("sceneLine")}>
        {scene.title && <span className={pc("sceneTitle")}>{scene.title}</span>}
        <span className={pc("sceneNumber", largeNumber && "sceneNumberCostume")}>{printedSceneNumber(scene, includeEpisode)}</span>
      </div>
      {second !== "" && <div className={pc("sceneWhere")}>{second}</div>}
    </td>
  );
}

type DayHeaderProps = { colSpan: number } & ({ storyDay: StoryDay; unassigned?: never } | { unassigned: true; storyDay?: never });

export function PrintDayHeaderRow({ colSpan, storyDay, unassigned }: DayHeaderProps) {
  const t = usePrintTexts();
  return (
    <tr className={pc("headerRow")}>
      {unassigned ? (
        <td colSpan={colSpan} className={pc("dayHeader", "unassignedHeader")}>
          {t("scenes_unassigned")}
        </td>
      ) : (
        <td colSpan={colSpan} className={pc("dayHeader")}>
          {storyDay.date && <span className={pc("dayDate")}>{storyDay.date}</span>}
          {dayLabel(t, storyDay)}
        </td>
      )}
    </tr>
  );
}

function NotesCellContent({ row }: { row: SceneRow }) {
  const { costume, actorNotes } = notesCellContent(row.printMode, row.assignment, row.costume, row.scene.actor_notes);
  return (
    <>
      {costume && (
        <>
          <strong>{costume.name}</strong>
          {costume.notes ? ` — ${costume.notes}` : ""}
        </>
      )}
      {costume && actorNotes && <br />}
      {actorNotes}
    </>
  );
}

export function PrintSceneRow({ row, variant }: { row: SceneRow; variant: RowVariant }) {
  const costume = variant === "costume";
  const { scene } = row.scene;
  return (
    <tr className={pc("unbroken")}>
      <PrintSceneCell scene={scene} largeNumber={costume} locationLine={locationLine(scene, row.locationsById, row.detailsById)} />
      <td className={pc("td", costume ? "withCostume" : "withList")}>{coCharactersText(row.scene, row.characterId)}</td>
      <td className={pc("td", "lines")}>{scene.synopsis ?? ""}</td>
      <td className={pc("td", "notes", costume && "notesAccent")}>
        <NotesCellContent row={row} />
      </td>
    </tr>
  );
}

export function PhotoPlaceholder() {
  const t = usePrintTexts();
  return <span className={pc("photoPlaceholder")}>{t("print_photo_placeholder")}</span>;
}

/** The box of a costume the character changes into: its description on the left, room for a photo on the right. */
export function CostumeBox({ run }: { run: CostumeRun }) {
  const { costume } = run;
  return (
    <div className={pc("costumeBox")} data-print-part="costume-box">
      <div className={pc("costumeBoxInfo")}>
        <div className={pc("costumeName")}>{costume.name}</div>
        {costume.description && <div className={pc("costumeDescription")}>{costume.description}</div>}
        {costume.notes && <div className={pc("costumeNotes")}>{costume.notes}</div>}
      </div>
      <div className={pc("costumeBoxPhoto")}>
        <PhotoPlaceholder />
      </div>
    </div>
  );
}

/** The box at the top of a costume sheet's day: the day's first costume, or an empty frame. */
export function TopBox({ run }: { run: CostumeRun | null }) {
  return run ? (
    <CostumeBox run={run} />
  ) : (
    <div className={pc("photoBox")} data-print-part="costume-box">
      <PhotoPlaceholder />
    </div>
  );
}

/** A costume sheet day's top box as a row of the measuring table: what it takes above a page's table. */
function TopBoxMeasureRow({ run, colSpan }: { run: CostumeRun | null; colSpan: number }) {
  return (
    <tr>
      <td colSpan={colSpan} className={pc("wholeCell")}>
        <TopBox run={run} />
      </td>
    </tr>
  );
}

export function CostumeBoxRow({ run, colSpan }: { run: CostumeRun; colSpan: number }) {
  return (
    <tr className={pc("unbroken")}>
      <td colSpan={colSpan} className={pc("boxCell")}>
        <CostumeBox run={run} />
      </td>
    </tr>
  );
}

export function PrintRow({ row, variant }: { row: PrintRow; variant: RowVariant }): ReactNode {
  switch (row.kind) {
    case "day-header":
      return <PrintDayHeaderRow colSpan={4} storyDay={row.storyDay} />;
    case "unassigned-header":
      return <PrintDayHeaderRow colSpan={4} unassigned />;
    case "costume-box":
      return <CostumeBoxRow run={row.run} colSpan={4} />;
    case "top-box":
      return <TopBoxMeasureRow run={row.run} colSpan={4} />;
    case "scene":
      return <PrintSceneRow row={row} variant={variant} />;
  }
}

/**
 * A part of a row higher than a page: a window onto the whole row drawn in
 * full, showing the slice between two of its lines. A part after the first
 * says whose row it continues; one before the last ends in a dashed edge.
 */
export function PartFrame({ part, label, children }: { part: RowPart<unknown>; label: string; children: ReactNode }) {
  const t = usePrintTexts();
  return (
    <div data-print-part="row-part">
      {part.continued && (
        <div className={pc("partContinued")} style={{ height: PART_CONTINUED_HEIGHT }}>
          {`${label} ${t("print_day_continued")}`}
        </div>
      )}
      <div className={pc("partWindow")} style={{ height: part.bottom - part.top }}>
        <div style={{ position: "absolute", top: -part.top, left: 0, right: 0 }}>{children}</div>
      </div>
      {part.continues && <div className={pc("partEdge")} style={{ height: PART_EDGE_HEIGHT }} />}
    </div>
  );
}

/** The row a part belongs to, named for its continuation line: the scene, or the costume of a box. */
export function partLabel(t: Translate, row: PrintRow | OverviewRow): string {
  switch (row.kind) {
    case "scene":
      return "sw" in row
        ? `${t("overview_col_scene")} ${printedSceneNumber(row.sw.scene, true)}`
        : `${t("continuity_col_scene")} ${printedSceneNumber(row.scene.scene, false)}`;
    case "costume-box":
    case "top-box":
      return row.run?.costume.name ?? "";
    default:
      return "";
  }
}

/** A part as a row of a page's table: the whole row in a table of the same columns, seen through the part. */
function TablePart<R extends PrintRow | OverviewRow>({
  part,
  widths,
  children,
}: {
  part: RowPart<R>;
  widths: readonly number[];
  children: ReactNode;
}) {
  const t = usePrintTexts();
  return (
    <tr className={pc("unbroken")}>
      <td colSpan={widths.length} className={pc("wholeCell")}>
        <PartFrame part={part} label={partLabel(t, part.row)}>
          <table className={pc("table")}>
            <PrintColGroup widths={widths} />
            <tbody>{children}</tbody>
          </table>
        </PartFrame>
      </td>
    </tr>
  );
}

export function PrintRows({
  rows,
  variant,
  widths,
}: {
  rows: readonly PageRow<PrintRow>[];
  variant: RowVariant;
  /** The table's columns, for the parts of rows higher than a page. */
  widths: readonly number[];
}) {
  return (
    <>
      {rows.map((row, index) => (
        <Fragment key={index}>
          {isPart(row) ? (
            <TablePart part={row} widths={widths}>
              <PrintRow row={row.row} variant={variant} />
            </TablePart>
          ) : (
            <PrintRow row={row} variant={variant} />
          )}
        </Fragment>
      ))}
    </>
  );
}

interface OverviewPrintRowProps {
  sw: OverviewSceneRow["sw"];
  locationsById: LocationsById;
  detailsById: DetailsById;
}

export function OverviewPrintRow({ sw, locationsById, detailsById }: OverviewPrintRowProps) {
  const { principals, others } = overviewCharacterLines(sw);
  return (
    <tr className={pc("unbroken")}>
      <PrintSceneCell scene={sw.scene} includeEpisode locationLine={locationLine(sw.scene, locationsById, detailsById)} />
      <td className={pc("td", "lines")}>{sw.scene.synopsis ?? ""}</td>
      <td className={pc("td")}>
        {principals !== "" && <div className={pc("overviewPrincipals")}>{principals}</div>}
        {others !== "" && <div className={pc("overviewOthers", principals !== "" && "overviewOthersBelow")}>{others}</div>}
      </td>
    </tr>
  );
}

export function OverviewRowView({ row }: { row: PageRow<OverviewRow> }): ReactNode {
  if (isPart(row)) {
    return (
      <TablePart part={row} widths={OVERVIEW_COLUMN_WIDTHS}>
        <OverviewRowView row={row.row} />
      </TablePart>
    );
  }
  switch (row.kind) {
    case "day-header":
      return <PrintDayHeaderRow colSpan={3} storyDay={row.storyDay} />;
    case "unassigned-header":
      return <PrintDayHeaderRow colSpan={3} unassigned />;
    case "scene":
      return <OverviewPrintRow sw={row.sw} locationsById={row.locationsById} detailsById={row.detailsById} />;
  }
}
