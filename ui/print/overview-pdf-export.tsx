// Saves the project overview, as filtered on screen, as one landscape PDF.

import { useCallback, useEffect, useRef, useState } from "react";
import type { SceneWithCharacters, StoryDayOverview } from "../base/api/types";
import { useStableCallback } from "../base/lib/use-latest";
import { ExportFrame, PageContainer, useCloseWhenOver } from "./export-frame";
import { overviewFileName } from "./file-names";
import { buildOverviewRows, type DetailsById, type LocationsById, type OverviewRow } from "./page-model";
import { OVERVIEW_PAGE_ROOM, OVERVIEW_TITLE_BLOCK_HEIGHT, paginateRows, type PrintPage } from "./paginate";
import { OverviewPage } from "./print-pages";
import { OverviewRowMeasurer } from "./row-measurer";
import type { RowCuts } from "./row-parts";
import { usePdfCapture } from "./use-pdf-capture";

export const OVERVIEW_DONE_CLOSE_MS = 1200;

export interface OverviewPdfExportProps {
  storyDays: readonly StoryDayOverview[];
  unassignedScenes: readonly SceneWithCharacters[];
  locationsById: LocationsById;
  detailsById: DetailsById;
  /** The full path of the PDF. */
  destination: string;
  title: string;
  projectTitle: string;
  onDone: () => void;
}

export function OverviewPdfExport({
  storyDays,
  unassignedScenes,
  locationsById,
  detailsById,
  destination,
  title,
  projectTitle,
  onDone,
}: OverviewPdfExportProps) {
  const done = useStableCallback(onDone);
  // The overview as it was when the export began; later changes wait for the next export.
  const [rows] = useState(() => buildOverviewRows(storyDays, unassignedScenes, locationsById, detailsById));
  const empty = rows.length === 0;
  useEffect(() => {
    if (empty) done();
  }, [empty, done]);

  const containerRef = useRef<HTMLDivElement>(null);
  const paginateChar = useCallback(
    (_charIndex: number, heights: number[], firstPageNumber: number, cuts: RowCuts): PrintPage<OverviewRow>[] =>
      paginateRows(rows, heights, OVERVIEW_PAGE_ROOM, firstPageNumber, OVERVIEW_TITLE_BLOCK_HEIGHT, undefined, cuts),
    [rows],
  );
  const { phase, status, onMeasured } = usePdfCapture({
    enabled: !empty,
    mode: "combined",
    charCount: 1,
    destination,
    containerRef,
    orientation: "landscape",
    paginateChar,
    getFileName: () => overviewFileName(),
  });
  useCloseWhenOver(phase, OVERVIEW_DONE_CLOSE_MS, done);

  const pages = phase.tag === "paginated" || phase.tag === "capturing" ? (phase.allPages[0] ?? []) : null;
  return (
    <ExportFrame status={status}>
      {phase.tag === "measuring" && <OverviewRowMeasurer key={phase.charIndex} rows={rows} onMeasured={onMeasured} />}
      {pages && (
        <PageContainer containerRef={containerRef}>
          {pages.map((page, index) => (
            <OverviewPage
              key={page.pageNumber}
              rows={page.rows}
              pageNumber={page.pageNumber}
              totalPages={page.totalPages}
              title={title}
              projectTitle={projectTitle}
              isFirstPage={index === 0}
            />
          ))}
        </PageContainer>
      )}
    </ExportFrame>
  );
}

