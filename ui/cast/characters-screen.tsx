// The characters view: the cast as a table or as a list, principals or
// extras, and the two bulk exports.

import { FileTextIcon, LayersIcon } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { layOverUnsavedRows, type UnsavedRow } from "../grid/unsaved-rows";
import { useFreshList } from "../grid/use-fresh-list";
import { type Affixes, BulkExportDialog, type ExportTarget } from "../print/bulk-export-dialog";
import { type BulkExportConfig, BulkExportRunner } from "../print/bulk-export-runner";
import { ExportStatusOverlay } from "../print/export-status";
import { useExportTarget } from "../print/export-target";
import { type ExportMode, exportFileName } from "../print/file-names";
import { collectEpisodes } from "../shared/episode-filter";
import { useExtras, usePrincipals, useScenes } from "../base/api/read-hooks";
import type { Character } from "../base/api/types";
import { Button } from "../base/kit/button";
import { LoadingView } from "../base/kit/loading-view";
import { Tabs, TabsList, TabsTrigger } from "../base/kit/tabs";
import { useOpenProject } from "../base/api/open-project";
import { castListName, CharacterBulkTable } from "./character-bulk-table";
import { type CastKind, characterToRow, columnsOf } from "./character-columns";
import { CharacterList } from "./character-list";

type ScreenView = "table" | "list";
/** The layouts of the bulk export. */
export type ExportLayout = "list" | "sheet";

const TABLE_MIN_ROWS = 5;

export function CharactersScreen() {
  const { t } = useTranslation();
  const { setActiveView, meta } = useOpenProject();
  const [view, setView] = useState<ScreenView>("table");
  const [cast, setCast] = useState<CastKind>("principals");
  const principals = usePrincipals();
  const extras = useExtras();
  const query = cast === "principals" ? principals : extras;
  const openContinuity = (characterId: number) => setActiveView({ view: "character-continuity", characterId });

  const { data: scenes } = useScenes();
  const episodes = useMemo(() => collectEpisodes(scenes ?? []), [scenes]);
  const [dialogLayout, setDialogLayout] = useState<ExportLayout | null>(null);
  // The affixes of the last export, offered again while the screen is shown.
  const [affixes, setAffixes] = useState<Affixes>({ prefix: "", suffix: "" });
  const [running, setRunning] = useState<BulkExportConfig | null>(null);
  const target = useExportTarget();

  const onExport = (layout: ExportLayout) => setDialogLayout(layout);

  const startExport = async (
    layoutType: ExportLayout,
    selectedIds: number[],
    mode: ExportMode,
    episodeFilter: ReadonlySet<string>,
    exportTarget: ExportTarget,
    chosenAffixes: Affixes,
  ) => {
    let destination: string | null = null;
    if (exportTarget === "pdf") {
      destination = await target.choose(
        mode === "combined"
          ? { kind: "file", proposedName: exportFileName({ layoutType, mode: "combined", charName: "" }) }
          : { kind: "folder" },
      );
      if (destination === null) return;
    }
    setDialogLayout(null);
    setAffixes(chosenAffixes);
    setRunning({ selectedIds, layoutType, mode, target: exportTarget, episodeFilter, destination, ...chosenAffixes });
  };

  return (
    <div className="flex h-full min-h-0 flex-col" data-view="characters">
      <div className="flex flex-wrap items-center gap-3 border-b px-4 py-2 print:hidden">
        <Tabs value={view} onValueChange={(value) => setView(value as ScreenView)}>
          <TabsList>
            <TabsTrigger value="table">{t("bulk_edit_table_label")}</TabsTrigger>
            <TabsTrigger value="list">{t("nav_characters")}</TabsTrigger>
          </TabsList>
        </Tabs>
        <Tabs value={cast} onValueChange={(value) => setCast(value as CastKind)}>
          <TabsList>
            <TabsTrigger value="principals">{t("char_principals")}</TabsTrigger>
            <TabsTrigger value="extras">{t("char_extras")}</TabsTrigger>
          </TabsList>
        </Tabs>
        <div className="ml-auto flex gap-2">
          <Button variant="outline" size="sm" disabled={running !== null} onClick={() => onExport("list")}>
            <FileTextIcon />
            {t("bulk_export_continuity_btn")}
          </Button>
          <Button variant="outline" size="sm" disabled={running !== null} onClick={() => onExport("sheet")}>
            <LayersIcon />
            {t("bulk_export_sheet_btn")}
          </Button>
        </div>
      </div>
      <div className="flex min-h-0 flex-1 flex-col print:hidden">
        {/* Keyed, so that a switch of either tab unmounts the table (which
            saves its changed rows) and builds a new one from fresh data. */}
        {view === "table" ? (
          <CastTable
            key={cast}
            kind={cast}
            query={query}
            onContinuity={cast === "principals" ? openContinuity : undefined}
          />
        ) : (
          <CastList
            key={cast}
            kind={cast}
            query={query}
            onContinuity={cast === "principals" ? (character) => openContinuity(character.id) : undefined}
          />
        )}
      </div>
      {dialogLayout && (
        <BulkExportDialog
          layoutType={dialogLayout}
          availableEpisodes={episodes}
          initialPrefix={affixes.prefix}
          initialSuffix={affixes.suffix}
          error={target.failure}
          onClose={() => setDialogLayout(null)}
          onExport={(ids, mode, episodeFilter, exportTarget, chosen) =>
            void startExport(dialogLayout, ids, mode, episodeFilter, exportTarget, chosen)
          }
        />
      )}
      {running && <BulkExportRunner config={running} projectTitle={meta.title} onDone={() => setRunning(null)} />}
      {/* With the dialog open, the failure shows inside it: a modal dialog hides the rest of the page from assistive technology. */}
      {!dialogLayout && <ExportStatusOverlay status={target.failure} />}
    </div>
  );
}

type CastQuery = ReturnType<typeof usePrincipals>;

function CastTable({
  kind,
  query,
  onContinuity,
}: {
  kind: CastKind;
  query: CastQuery;
  onContinuity?: (characterId: number) => void;
}) {
  const list = useFreshList(castListName(kind), query, { takesRows: true });
  if (list.isError) return <LoadFailed />;
  if (!list.data) return <LoadingView />;
  return (
    <CastTableOf
      kind={kind}
      characters={list.data}
      failures={list.failures}
      unsaved={list.unsaved}
      onContinuity={onContinuity}
    />
  );
}

/**
 * The table, built once from the list it was first given, with the rows an
 * earlier table could not save laid over it: later reads do not reset it.
 */
function CastTableOf({
  kind,
  characters,
  failures,
  unsaved,
  onContinuity,
}: {
  kind: CastKind;
  characters: readonly Character[];
  failures: readonly string[];
  unsaved: readonly UnsavedRow[];
  onContinuity?: (characterId: number) => void;
}) {
  const [initial] = useState(() => {
    const rows = characters.map((character) => characterToRow(kind, character));
    const ids: (number | null)[] = characters.map((character) => character.id);
    // Always an empty row below the cast to type the next character into.
    if (rows.length >= TABLE_MIN_ROWS) {
      rows.push(columnsOf(kind).map(() => ""));
      ids.push(null);
    }
    return layOverUnsavedRows({ textRows: rows, charIdRows: rows.map(() => []), recordIds: ids }, unsaved);
  });
  return (
    <CharacterBulkTable
      type={kind}
      initialRows={initial.textRows}
      initialIds={initial.recordIds}
      restoredRows={initial.restored}
      minRows={TABLE_MIN_ROWS}
      autoSave
      onNavigateToContinuity={onContinuity}
      earlierFailures={failures}
    />
  );
}

function CastList({
  kind,
  query,
  onContinuity,
}: {
  kind: CastKind;
  query: CastQuery;
  onContinuity?: (character: Character) => void;
}) {
  const { t } = useTranslation();
  const list = useFreshList(castListName(kind), query);
  if (list.isError) return <LoadFailed />;
  if (!list.data) return <LoadingView />;
  return (
    <div className="min-h-0 flex-1 overflow-auto px-6 py-4">
      <div className="mx-auto max-w-4xl">
        {list.failures.map((failure, i) => (
          <p key={i} className="mb-2 text-sm text-destructive">
            {failure}
          </p>
        ))}
        <CharacterList
          characters={list.data}
          defaultType={kind === "principals" ? "principal" : "extra"}
          emptyLabel={t(kind === "principals" ? "char_no_principals" : "char_no_extras")}
          onContinuity={onContinuity}
        />
      </div>
    </div>
  );
}

function LoadFailed() {
  const { t } = useTranslation();
  return <div className="flex items-center justify-center p-8 text-sm text-destructive">{t("error_loading_data")}</div>;
}
