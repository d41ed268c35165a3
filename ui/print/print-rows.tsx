// The rows of the printed tables, shared by the fixed pages, the continuous
// print layouts and the row measuring, so that a measured row is the drawn row.

import { Fragment, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { shorthandLabel } from "../scenes/shorthand-label";
import type { Scene, StoryDay } from "../shell/api/types";
import type { CostumeRun, DetailsById, LocationsById, OverviewRow, OverviewSceneRow, PrintRow, SceneRow } from "./page-model";
import { TABLE_HEADER_HEIGHT } from "./paginate";
import { printStyles, unbroken } from "./print-styles";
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
          <th
            key={index}
            style={accentLast && index === titles.length - 1 ? { ...printStyles.th, ...printStyles.notesAccent } : printStyles.th}
          >
            {title}
          </th>
        ))}
      </tr>
    </thead>
  );
}

interface PrintSceneCellProps {
  scene: Scene;
  sceneNumberSize?: string;
  includeEpisode?: boolean;
  locationLine: string;
}

export function PrintSceneCell({ scene, sceneNumberSize, includeEpisode = false, locationLine: where }: PrintSceneCellProps) {
  const { t } = useTranslation();
  const second = [shorthandLabel(scene.int_ext, scene.time_of_day, t as Translate), where].filter((part) => part !== "").join(" - ");
  return (
    <td style={printStyles.td}>
      <div style={{ display: "flex", justifyContent: "space-between", alignItems: "baseline", gap: 4 }}>
        {scene.title && <span style={printStyles.sceneTitle}>{scene.title}</span>}
        <span style={sceneNumberSize ? { ...printStyles.sceneNumber, fontSize: sceneNumberSize } : printStyles.sceneNumber}>
          {printedSceneNumber(scene, includeEpisode)}
        </span>
      </div>
      {second !== "" && (
        <div style={{ fontWeight: 700, color: "#000000", fontSize: "8.5pt", marginTop: 2 }}>{second}</div>
      )}
    </td>
  );
}

type DayHeaderProps = { colSpan: number } & ({ storyDay: StoryDay; unassigned?: never } | { unassigned: true; storyDay?: never });

export function PrintDayHeaderRow({ colSpan, storyDay, unassigned }: DayHeaderProps) {
  const { t } = useTranslation();
  // A header keeps to the row after it where the engine paginates.
  const rowStyle = { ...unbroken, breakAfter: "avoid", pageBreakAfter: "avoid" } as const;
  if (unassigned) {
    return (
      <tr style={rowStyle}>
        <td colSpan={colSpan} style={{ ...printStyles.dayHeader, color: "#777777" }}>
          {t("scenes_unassigned")}
        </td>
      </tr>
    );
  }
  return (
    <tr style={rowStyle}>
      <td colSpan={colSpan} style={printStyles.dayHeader}>
        {storyDay.date && (
          <span style={{ float: "right", fontWeight: 400, fontSize: "8.5pt", color: "#555555" }}>{storyDay.date}</span>
        )}
        {dayLabel(t as Translate, storyDay)}
      </td>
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
    <tr style={unbroken}>
      <PrintSceneCell
        scene={scene}
        sceneNumberSize={costume ? "9pt" : undefined}
        locationLine={locationLine(scene, row.locationsById, row.detailsById)}
      />
      <td style={{ ...printStyles.td, ...(costume ? { fontSize: "8pt", color: "#444444" } : { color: "#333333" }) }}>
        {coCharactersText(row.scene, row.characterId)}
      </td>
      <td style={printStyles.td}>{scene.synopsis ?? ""}</td>
      <td style={{ ...printStyles.td, whiteSpace: "pre-wrap", ...(costume ? printStyles.notesAccent : {}) }}>
        <NotesCellContent row={row} />
      </td>
    </tr>
  );
}

export function PhotoPlaceholder() {
  const { t } = useTranslation();
  return <span style={{ color: "#bbbbbb", fontSize: "8.5pt" }}>{t("print_photo_placeholder")}</span>;
}

/** The box of a costume the character changes into: its description on the left, room for a photo on the right. */
export function CostumeBox({ run }: { run: CostumeRun }) {
  const { costume } = run;
  return (
    <div style={{ ...printStyles.photoBox, ...unbroken, alignItems: "stretch", justifyContent: "flex-start" }}>
      <div
        style={{
          width: "38%",
          padding: "10px 12px",
          borderRight: "1.5px dashed #aaaaaa",
          display: "flex",
          flexDirection: "column",
          gap: 4,
          boxSizing: "border-box",
          overflow: "hidden",
        }}
      >
        <div style={{ fontSize: "10.5pt", fontWeight: 700 }}>{costume.name}</div>
        {costume.description && <div style={{ fontSize: "8.5pt", color: "#333333" }}>{costume.description}</div>}
        {costume.notes && <div style={{ fontSize: "8pt", color: "#666666", fontStyle: "italic" }}>{costume.notes}</div>}
      </div>
      <div style={{ flex: 1, display: "flex", alignItems: "center", justifyContent: "center" }}>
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
    <div style={printStyles.photoBox}>
      <PhotoPlaceholder />
    </div>
  );
}

export function CostumeBoxRow({ run, colSpan }: { run: CostumeRun; colSpan: number }) {
  return (
    <tr style={unbroken}>
      <td colSpan={colSpan} style={{ padding: "4px 0", border: "none" }}>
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
    case "scene":
      return <PrintSceneRow row={row} variant={variant} />;
  }
}

export function PrintRows({ rows, variant }: { rows: readonly PrintRow[]; variant: RowVariant }) {
  return (
    <>
      {rows.map((row, index) => (
        <Fragment key={index}>
          <PrintRow row={row} variant={variant} />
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
    <tr style={unbroken}>
      <PrintSceneCell scene={sw.scene} includeEpisode locationLine={locationLine(sw.scene, locationsById, detailsById)} />
      <td style={printStyles.td}>{sw.scene.synopsis ?? ""}</td>
      <td style={printStyles.td}>
        {principals !== "" && <div style={{ fontWeight: 600 }}>{principals}</div>}
        {others !== "" && <div style={{ color: "#666666", marginTop: principals !== "" ? 2 : 0 }}>{others}</div>}
      </td>
    </tr>
  );
}

export function OverviewRowView({ row }: { row: OverviewRow }): ReactNode {
  switch (row.kind) {
    case "day-header":
      return <PrintDayHeaderRow colSpan={3} storyDay={row.storyDay} />;
    case "unassigned-header":
      return <PrintDayHeaderRow colSpan={3} unassigned />;
    case "scene":
      return <OverviewPrintRow sw={row.sw} locationsById={row.locationsById} detailsById={row.detailsById} />;
  }
}
