// A page that lays out exported documents the way a PDF export does: measure a
// character's rows off screen, paginate, then draw every page. Tests and
// benchmarks drive it through `window.printPages`.

import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { texts } from "../../../ui/base/i18n";
import { assignmentsBySceneOf, byId, continuityListRows, costumeSheetRows, type PrintDocument } from "../../../ui/print/page-model";
import { numberAcross, paginateContinuityList, paginateCostumeSheet, type PrintPage, type SheetPage } from "../../../ui/print/paginate";
import { ContinuityListPage, CostumeSheetPage } from "../../../ui/print/print-pages";
import { RowMeasurer } from "../../../ui/print/row-measurer";
import type {
  CharacterContinuity,
  Costume,
  CostumeAssignment,
  Location,
  LocationDetail,
} from "../../../ui/base/api/types";
import type { PrintRow } from "../../../ui/print/page-model";
import type { RowCuts } from "../../../ui/print/row-parts";

export interface DocumentInput {
  continuity: CharacterContinuity;
  costumes: Costume[];
  assignments: CostumeAssignment[];
}

export interface LayoutInput {
  kind: "list" | "sheet";
  language: "en" | "de";
  projectTitle: string;
  printMode: string;
  locations: Location[];
  details: LocationDetail[];
  documents: DocumentInput[];
}

export interface LayoutResult {
  /** Per character: mount of the measurer until the heights arrived, in ms. */
  measureMs: number[];
  paginateMs: number[];
  rowCounts: number[];
  pages: { charIndex: number; pageNumber: number; totalPages: number; rows: number }[];
}

const measureRoot = createRoot(document.getElementById("measure")!);
const pagesRoot = createRoot(document.getElementById("pages")!);

function measure(rows: PrintRow[], variant: "list" | "costume"): Promise<{ heights: number[]; cuts: RowCuts }> {
  return new Promise((resolve) => {
    flushSync(() =>
      measureRoot.render(
        <RowMeasurer key={Math.random()} rows={rows} variant={variant} onMeasured={(heights, cuts) => resolve({ heights, cuts })} />,
      ),
    );
  });
}

async function layOut(input: LayoutInput): Promise<LayoutResult> {
  await texts.changeLanguage(input.language);
  const locationsById = byId(input.locations);
  const detailsById = byId(input.details);
  const documents: PrintDocument[] = input.documents.map((d) => ({
    continuity: d.continuity,
    locationsById,
    detailsById,
    assignmentsByScene: assignmentsBySceneOf(d.assignments),
    costumesById: byId(d.costumes),
    printMode: input.printMode,
  }));
  const result: LayoutResult = { measureMs: [], paginateMs: [], rowCounts: [], pages: [] };
  const lists: (PrintPage<PrintRow> | SheetPage)[][] = [];
  let pagesSoFar = 0;
  for (let i = 0; i < documents.length; i++) {
    const rows = input.kind === "list" ? continuityListRows(documents[i]) : costumeSheetRows(documents[i]);
    const started = performance.now();
    const { heights, cuts } = await measure(rows, input.kind === "list" ? "list" : "costume");
    result.measureMs.push(performance.now() - started);
    const paginated = performance.now();
    const pages =
      input.kind === "list"
        ? paginateContinuityList(documents, i, heights, pagesSoFar + 1, undefined, cuts)
        : paginateCostumeSheet(documents, i, heights, pagesSoFar + 1, undefined, cuts);
    result.paginateMs.push(performance.now() - paginated);
    result.rowCounts.push(rows.length);
    lists.push(pages);
    pagesSoFar += pages.length;
  }
  measureRoot.render(null);
  const joined = numberAcross(lists);
  flushSync(() =>
    pagesRoot.render(
      joined.flatMap((pages, charIndex) =>
        pages.map((page, j) => {
          const character = documents[charIndex].continuity.character;
          return input.kind === "list" ? (
            <ContinuityListPage
              key={`${charIndex}-${page.pageNumber}`}
              rows={page.rows}
              pageNumber={page.pageNumber}
              totalPages={page.totalPages}
              character={character}
              projectTitle={input.projectTitle}
              isFirstPage={j === 0}
              printMode={input.printMode}
            />
          ) : (
            <CostumeSheetPage
              key={`${charIndex}-${page.pageNumber}`}
              page={page as SheetPage}
              character={character}
              projectTitle={input.projectTitle}
              printMode={input.printMode}
            />
          );
        }),
      ),
    ),
  );
  result.pages = joined.flatMap((pages, charIndex) =>
    pages.map((page) => ({ charIndex, pageNumber: page.pageNumber, totalPages: page.totalPages, rows: page.rows.length })),
  );
  return result;
}

declare global {
  interface Window {
    printPages: (input: LayoutInput) => Promise<LayoutResult>;
  }
}

window.printPages = layOut;
