// Runs one bulk export of continuity lists or costume sheets: loads the chosen
// characters' data, then prints them (one job, or one per character) or saves
// them as PDF (one file, or one per character), and reports when it is over.

import { type UseQueryResult, useQueries } from "@tanstack/react-query";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { filterContinuityDaysByEpisode, filterContinuityScenesByEpisode } from "../shared/episode-filter";
import { errorMessage } from "../base/api/errors";
import { useContinuityPrintMode, useCostumeSheetPrintMode } from "../base/api/project-settings-hooks";
import { reads, useAllLocationDetails, useLocations } from "../base/api/read-hooks";
import { documentReadKeys } from "./document-reads";
import { useSettledReads } from "../base/api/use-settled-reads";
import type { CharacterContinuity } from "../base/api/types";
import { useStableCallback } from "../base/lib/use-latest";
import type { ExportTarget } from "./bulk-export-dialog";
import { ERROR_CLOSE_MS, ExportFrame, PageContainer, useCloseWhenOver } from "./export-frame";
import { ExportStatusOverlay } from "./export-status";
import {
  characterPrintTitle,
  combinedPrintTitle,
  type ExportMode,
  exportFileName,
  type LayoutType,
} from "./file-names";
import {
  assignmentsBySceneOf,
  byId,
  continuityListRows,
  costumeSheetRows,
  type PrintDocument,
  type PrintRow,
} from "./page-model";
import { paginateContinuityList, paginateCostumeSheet, type PrintPage, type SheetPage } from "./paginate";
import { ContinuityListPrintLayout, CostumeSheetPrintLayout } from "./print-layouts";
import { ContinuityListPage, CostumeSheetPage } from "./print-pages";
import { RowMeasurer } from "./row-measurer";
import type { RowCuts } from "./row-parts";
import { usePdfCapture } from "./use-pdf-capture";
import { usePrint } from "./use-print";

export interface BulkExportConfig {
  /** In the order in which they were selected. */
  selectedIds: number[];
  layoutType: LayoutType;
  mode: ExportMode;
  target: ExportTarget;
  /** Empty: every episode. */
  episodeFilter: ReadonlySet<string>;
  /** PDF: the file (combined) or the folder (separate); print: null. */
  destination: string | null;
  prefix: string;
  suffix: string;
}

export const BULK_DONE_CLOSE_MS = 1500;

interface RunnerProps {
  config: BulkExportConfig;
  projectTitle: string;
  onDone: () => void;
}

/** A continuity narrowed to the chosen episodes; days left without scenes go. */
function filtered(continuity: CharacterContinuity, episodes: ReadonlySet<string>): CharacterContinuity {
  if (episodes.size === 0) return continuity;
  return {
    character: continuity.character,
    story_days: [...filterContinuityDaysByEpisode(continuity.story_days, episodes)],
    unassigned_scenes: [...filterContinuityScenesByEpisode(continuity.unassigned_scenes, episodes)],
  };
}

const hasScenes = (document: PrintDocument) =>
  document.continuity.story_days.length > 0 || document.continuity.unassigned_scenes.length > 0;

/** Each read's data in the order asked (undefined until it arrives), and the first read that failed. */
function inOrder<T>(results: UseQueryResult<T>[]) {
  return {
    data: results.map((result) => result.data),
    arrived: results.every((result) => result.data !== undefined),
    error: results.find((result) => result.isError)?.error ?? null,
  };
}

// A failed read ends the export at once rather than after three more tries.
const once = { retry: false } as const;

/**
 * The chosen characters' documents, in selection order (null while a
 * character's continuity has not arrived), and the first failure of a read
 * the export needs: a failed read ends the export instead of leaving it
 * waiting for data that will not come.
 */
function useExportDocuments(config: BulkExportConfig) {
  const ids = config.selectedIds;
  const continuities = useQueries({
    queries: ids.map((id) => ({ ...reads.characterContinuity(id), ...once })),
    combine: inOrder,
  });
  const costumes = useQueries({
    queries: ids.map((id) => ({ ...reads.characterCostumes(id), ...once })),
    combine: inOrder,
  });
  const assignments = useQueries({
    queries: ids.map((id) => ({ ...reads.characterSceneCostumes(id), ...once })),
    combine: inOrder,
  });
  const locations = useLocations();
  const details = useAllLocationDetails();
  const continuityMode = useContinuityPrintMode();
  const sheetMode = useCostumeSheetPrintMode();
  const printMode = config.layoutType === "list" ? continuityMode : sheetMode;

  const locationsById = useMemo(() => byId(locations.data), [locations.data]);
  const detailsById = useMemo(() => byId(details.data), [details.data]);
  // The combined lists keep their identity until a read returns something new.
  const documents = useMemo(
    () =>
      continuities.data.map((continuity, i): PrintDocument | null =>
        continuity
          ? {
              continuity: filtered(continuity, config.episodeFilter),
              locationsById,
              detailsById,
              costumesById: byId(costumes.data[i]),
              assignmentsByScene: assignmentsBySceneOf(assignments.data[i]),
              printMode: printMode.mode,
            }
          : null,
      ),
    [continuities.data, costumes.data, assignments.data, locationsById, detailsById, printMode.mode, config.episodeFilter],
  );

  // Writes still on their way when the export began (a name saved by the click that opened it)
  // land, and every read is fresh, before anything is laid out.
  const settled = useSettledReads(documentReadKeys(ids));
  const sideDataReady =
    settled &&
    costumes.arrived &&
    assignments.arrived &&
    locations.data !== undefined &&
    details.data !== undefined &&
    printMode.ready;
  const failure =
    continuities.error ??
    costumes.error ??
    assignments.error ??
    (locations.isError ? locations.error : null) ??
    (details.isError ? details.error : null);
  return {
    documents,
    sideDataReady,
    failure: failure ? errorMessage(failure) : null,
  };
}

export function BulkExportRunner({ config, projectTitle, onDone }: RunnerProps) {
  const { t } = useTranslation();
  const done = useStableCallback(onDone);
  const { documents, sideDataReady, failure } = useExportDocuments(config);

  useEffect(() => {
    if (failure === null) return;
    console.error("[BulkExportRunner] reading the export's data failed:", failure);
    const timer = setTimeout(done, ERROR_CLOSE_MS);
    return () => clearTimeout(timer);
  }, [failure, done]);

  if (failure !== null) return <ExportStatusOverlay status={t("bulk_export_pdf_failed", { error: failure })} />;
  return config.target === "print" ? (
    <PrintRunner config={config} documents={documents} sideDataReady={sideDataReady} projectTitle={projectTitle} onDone={done} />
  ) : (
    <PdfRunner config={config} documents={documents} sideDataReady={sideDataReady} projectTitle={projectTitle} onDone={done} />
  );
}

interface TargetRunnerProps {
  config: BulkExportConfig;
  documents: (PrintDocument | null)[];
  sideDataReady: boolean;
  projectTitle: string;
  onDone: () => void;
}

function PrintRunner({ config, documents, sideDataReady, projectTitle, onDone }: TargetRunnerProps) {
  const combined = config.mode === "combined";
  const [index, setIndex] = useState(0);
  const ready = sideDataReady && (combined ? documents.every(Boolean) : documents[index] != null);
  const current = documents[index];
  const toPrint = (combined ? documents : [current]).filter(
    (document): document is PrintDocument => document != null && hasScenes(document),
  );
  const title = combined
    ? combinedPrintTitle(config.layoutType)
    : characterPrintTitle(config.layoutType, current?.continuity.character.character_name ?? "", current?.continuity.character.role_number);

  const next = useStableCallback(() => {
    if (combined || index >= documents.length - 1) onDone();
    else setIndex(index + 1);
  });
  const print = usePrint({ title, orientation: "portrait", forceLightMode: true, onAfterPrint: next });
  const nothingToPrint = toPrint.length === 0;

  useEffect(() => {
    if (!ready) return;
    if (nothingToPrint) {
      next();
      return;
    }
    const frame = requestAnimationFrame(print);
    return () => cancelAnimationFrame(frame);
  }, [ready, index, nothingToPrint, next, print]);

  if (!ready) return null;
  return (
    <div className="hidden print:block print-layout" data-testid="bulk-print-layout">
      {toPrint.map((document, i) => {
        const layout = {
          character: document.continuity.character,
          story_days: document.continuity.story_days,
          unassigned_scenes: document.continuity.unassigned_scenes,
          locationsById: document.locationsById,
          detailsById: document.detailsById,
          assignmentsByScene: document.assignmentsByScene,
          costumesById: document.costumesById,
          printMode: document.printMode,
        };
        return (
          <div key={document.continuity.character.id} style={i > 0 ? { breakBefore: "page", pageBreakBefore: "always" } : undefined}>
            {config.layoutType === "list" ? (
              <ContinuityListPrintLayout {...layout} />
            ) : (
              <CostumeSheetPrintLayout {...layout} projectTitle={projectTitle} />
            )}
          </div>
        );
      })}
    </div>
  );
}

type AnyPage = PrintPage<PrintRow> | SheetPage;

function PdfRunner({ config, documents, sideDataReady, projectTitle, onDone }: TargetRunnerProps) {
  const { layoutType, mode } = config;
  const ready = sideDataReady && documents.every(Boolean);
  const loaded = documents as PrintDocument[];
  const containerRef = useRef<HTMLDivElement>(null);

  const paginateChar = useCallback(
    (charIndex: number, heights: number[], firstPageNumber: number, cuts: RowCuts): AnyPage[] =>
      layoutType === "list"
        ? paginateContinuityList(loaded, charIndex, heights, firstPageNumber, undefined, cuts)
        : paginateCostumeSheet(loaded, charIndex, heights, firstPageNumber, undefined, cuts),
    [layoutType, loaded],
  );
  const getFileName = (charIndex: number) => {
    const character = loaded[charIndex].continuity.character;
    return exportFileName({
      layoutType,
      mode,
      charName: character.character_name,
      charRole: character.role_number,
      prefix: config.prefix,
      suffix: config.suffix,
    });
  };
  const { phase, status, onMeasured } = usePdfCapture<AnyPage>({
    enabled: ready,
    mode,
    charCount: config.selectedIds.length,
    destination: config.destination,
    containerRef,
    orientation: "portrait",
    paginateChar,
    getFileName,
  });
  useCloseWhenOver(phase, BULK_DONE_CLOSE_MS, onDone);

  const measured = phase.tag === "measuring" ? loaded[phase.charIndex] : null;
  // Separate mode holds the current character's pages; combined mode every character's, in order.
  const pageLists =
    phase.tag === "paginated" || phase.tag === "capturing"
      ? phase.allPages.map((pages, k) => ({ pages, document: loaded[mode === "separate" ? phase.charIndex : k] }))
      : null;

  return (
    <ExportFrame status={status}>
      {measured && phase.tag === "measuring" && (
        <RowMeasurer
          key={phase.charIndex}
          rows={layoutType === "list" ? continuityListRows(measured) : costumeSheetRows(measured)}
          variant={layoutType === "list" ? "list" : "costume"}
          onMeasured={onMeasured}
        />
      )}
      {pageLists && (
        <PageContainer containerRef={containerRef}>
          {pageLists.map(({ pages, document }, k) =>
            pages.map((page, index) =>
              layoutType === "list" ? (
                <ContinuityListPage
                  key={`${k}-${page.pageNumber}`}
                  rows={page.rows}
                  pageNumber={page.pageNumber}
                  totalPages={page.totalPages}
                  character={document.continuity.character}
                  projectTitle={projectTitle}
                  isFirstPage={index === 0}
                  printMode={document.printMode}
                />
              ) : (
                <CostumeSheetPage
                  key={`${k}-${page.pageNumber}`}
                  page={page as SheetPage}
                  character={document.continuity.character}
                  projectTitle={projectTitle}
                  printMode={document.printMode}
                />
              ),
            ),
          )}
        </PageContainer>
      )}
    </ExportFrame>
  );
}
