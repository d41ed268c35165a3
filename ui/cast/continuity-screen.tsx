// One character's continuity: every scene of the character by story day, with
// the costume worn and the actor notes edited in place, and the two printed
// documents a dresser carries on set.

import { ArrowLeftIcon, FileTextIcon, LayersIcon } from "lucide-react";
import { useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { EpisodeFilter } from "../shared/episode-filter-control";
import {
  collectEpisodes,
  filterContinuityDaysByEpisode,
  filterContinuityScenesByEpisode,
  toggled,
} from "../shared/episode-filter";
import { characterPrintTitle, type LayoutType } from "../print/file-names";
import { assignmentsBySceneOf, byId } from "../print/page-model";
import { ContinuityListPrintLayout, CostumeSheetPrintLayout, type PrintLayoutProps } from "../print/print-layouts";
import { documentReadKeys } from "../print/document-reads";
import { usePrintLayout } from "../print/use-print";
import { useContinuityPrintMode, useCostumeSheetPrintMode } from "../base/api/project-settings-hooks";
import { useSettleThenRefresh } from "../base/api/use-settled-reads";
import {
  useAllLocationDetails,
  useCharacterContinuity,
  useCharacterCostumes,
  useCharacterSceneCostumes,
  useLocations,
} from "../base/api/read-hooks";
import type { PrintMode } from "../base/api/types";
import {
  useRemoveCostumeFromScene,
  useSetSceneCharacterCostume,
  useUpdateActorNotes,
} from "../base/api/write-hooks";
import { Button } from "../base/kit/button";
import { ErrorLine } from "../base/kit/form";
import { LoadingView } from "../base/kit/loading-view";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../base/kit/select";
import { Separator } from "../base/kit/separator";
import { useSaveError } from "../base/api/use-save-error";
import { useStableCallback } from "../base/lib/use-latest";
import { useOpenProject } from "../base/api/open-project";
import { useNotesDrafts } from "./costume-notes-cell";
import { type ListItem, VirtualRows } from "./costume-virtual-rows";
import { DayBar, UnassignedBar } from "./costume-scene-assignments";
import type { CostumeWrite } from "./costume-select";
import { CONTINUITY_GRID_COLUMNS, ContinuitySceneRow } from "./continuity-scene-row";

const PRINT_MODES: PrintMode[] = ["notes", "costume", "both"];
const COLUMN_TITLES = [
  "continuity_col_scene",
  "continuity_col_synopsis",
  "continuity_col_characters",
  "continuity_col_costume",
  "continuity_col_notes",
] as const;

export function ContinuityScreen({ characterId }: { characterId: number }) {
  const { t } = useTranslation();
  const { setActiveView, meta } = useOpenProject();
  const continuity = useCharacterContinuity(characterId);
  const locations = useLocations();
  const details = useAllLocationDetails();
  const costumes = useCharacterCostumes(characterId);
  const assignments = useCharacterSceneCostumes(characterId);
  const listMode = useContinuityPrintMode();
  const sheetMode = useCostumeSheetPrintMode();
  const setCostume = useSetSceneCharacterCostume(characterId);
  const removeCostume = useRemoveCostumeFromScene(characterId);
  const updateNotes = useUpdateActorNotes(characterId);
  const { saveError, saveOpts } = useSaveError();

  const [episodes, setEpisodes] = useState<ReadonlySet<string>>(new Set());
  const [chosenLayout, setChosenLayout] = useState<LayoutType | null>(null);

  const locationsById = useMemo(() => byId(locations.data), [locations.data]);
  const detailsById = useMemo(() => byId(details.data), [details.data]);
  const costumesById = useMemo(() => byId(costumes.data), [costumes.data]);
  const assignmentsByScene = useMemo(() => assignmentsBySceneOf(assignments.data), [assignments.data]);
  const data = continuity.data;
  const allEpisodes = useMemo(
    () => (data ? collectEpisodes([...data.story_days.flatMap((d) => d.scenes), ...data.unassigned_scenes].map((e) => e.scene)) : []),
    [data],
  );
  const shownDays = useMemo(() => (data ? filterContinuityDaysByEpisode(data.story_days, episodes) : []), [data, episodes]);
  const shownUnassigned = useMemo(
    () => (data ? filterContinuityScenesByEpisode(data.unassigned_scenes, episodes) : []),
    [data, episodes],
  );

  const title = data
    ? characterPrintTitle(chosenLayout ?? "list", data.character.character_name, data.character.role_number)
    : undefined;
  const { activeLayout, startPrint } = usePrintLayout<LayoutType>({ title, orientation: "portrait" });
  const settleThenRefresh = useSettleThenRefresh();
  // A note typed a moment before the click is saved and read back before the layout is drawn.
  const print = async (layout: LayoutType) => {
    setChosenLayout(layout);
    await settleThenRefresh(documentReadKeys([characterId]));
    startPrint(layout);
  };

  // Every row's write reports to the one error line; mutateAsync, so that each call reports its own outcome.
  const onSaved = useStableCallback(() => saveOpts().onSuccess());
  const onFailed = useStableCallback((error: unknown) => saveOpts().onError(error));
  const report = (write: Promise<unknown>) => void write.then(() => onSaved(), onFailed);
  const onSet = useStableCallback<Parameters<CostumeWrite>, void>((vars) => report(setCostume.mutateAsync(vars)));
  const onRemove = useStableCallback<Parameters<CostumeWrite>, void>((vars) => report(removeCostume.mutateAsync(vars)));
  const writeNotes = useStableCallback((vars: { sceneId: number; actorNotes: string | null }) => updateNotes.mutateAsync(vars));
  const drafts = useNotesDrafts({ onSaved, onFailed });
  const scroll = useRef<HTMLDivElement>(null);

  // The rows wait for what they show beside the continuity, so that no select shows "none" and no
  // location is missing for a moment, and a long list is drawn once, not once per answer.
  const waiting = [costumes, assignments, locations, details].some((read) => read.isPending && !read.isError);
  if (!data || waiting) return <LoadingView />;
  const { character } = data;
  const wardrobe = costumes.data ?? [];
  const layoutProps: PrintLayoutProps = {
    character,
    story_days: shownDays,
    unassigned_scenes: shownUnassigned,
    locationsById,
    detailsById,
    assignmentsByScene,
    costumesById,
    printMode: activeLayout === "sheet" ? sheetMode.mode : listMode.mode,
  };
  const rows = (entries: typeof shownUnassigned): ListItem[] =>
    entries.map((entry) => ({
      key: `scene-${entry.scene.id}`,
      estimate: 72,
      render: () => (
        <ContinuitySceneRow
          entry={entry}
          characterId={characterId}
          locationsById={locationsById}
          detailsById={detailsById}
          costumes={wardrobe}
          assignment={assignmentsByScene.get(entry.scene.id) ?? null}
          onSet={onSet}
          onRemove={onRemove}
          writeNotes={writeNotes}
          drafts={drafts}
        />
      ),
    }));
  const items: ListItem[] = [
    ...shownDays.flatMap((day, index) => [
      { key: `day-${index}-${day.story_day.id}`, estimate: 34, render: () => <DayBar storyDay={day.story_day} /> },
      ...rows(day.scenes),
    ]),
    ...(shownUnassigned.length > 0
      ? [
          {
            key: "unassigned",
            estimate: shownDays.length > 0 ? 59 : 34,
            render: () => (
              <>
                {shownDays.length > 0 && <Separator className="my-3" />}
                <UnassignedBar />
              </>
            ),
          },
          ...rows(shownUnassigned),
        ]
      : []),
  ];

  return (
    <div className="flex h-full flex-col print:block print:h-auto" data-view="character-continuity">
      <div className="flex min-h-0 flex-1 flex-col print:hidden">
        <header className="grid gap-1 border-b px-6 pt-4 pb-3">
          <div className="flex flex-wrap items-center gap-2">
            <Button variant="ghost" size="sm" className="-ml-2" onClick={() => setActiveView({ view: "characters" })}>
              <ArrowLeftIcon />
              {t("continuity_back")}
            </Button>
            <div className="ml-auto flex flex-wrap items-center gap-2">
              <EpisodeFilter
                episodes={allEpisodes}
                selectedEpisodes={episodes}
                onToggle={(episode) => setEpisodes((current) => toggled(current, episode))}
                onClear={() => setEpisodes(new Set())}
              />
              {/* Each document's content and its button stay together when the line wraps. */}
              <span className="flex items-center gap-2">
                <PrintModeSelect label={t("settings_continuity_print_mode")} setting={listMode} />
                {/* Fixed in English in both languages. */}
                <Button variant="outline" size="sm" onClick={() => void print("list")}>
                  <FileTextIcon />
                  Continuity List
                </Button>
              </span>
              <span className="flex items-center gap-2">
                <PrintModeSelect label={t("settings_costume_print_mode")} setting={sheetMode} />
                <Button variant="outline" size="sm" onClick={() => void print("sheet")}>
                  <LayersIcon />
                  Costume Sheet
                </Button>
              </span>
              {/* The PDF export of this character's documents takes its place beside these buttons. */}
            </div>
          </div>
          <div className="flex items-baseline gap-2">
            {character.role_number && (
              <span className="font-mono text-sm text-muted-foreground">#{character.role_number}</span>
            )}
            <h1 className="font-heading text-2xl font-semibold tracking-tight">{character.character_name}</h1>
          </div>
          {character.actor_name && <p className="text-sm text-muted-foreground">{character.actor_name}</p>}
          {saveError && <ErrorLine>{saveError}</ErrorLine>}
        </header>
        <div ref={scroll} className="min-h-0 flex-1 overflow-auto" data-testid="continuity-body">
          {items.length === 0 ? (
            <p className="p-8 text-sm text-muted-foreground">{t("continuity_empty")}</p>
          ) : (
            <>
              <div
                className="sticky top-0 z-10 grid border-b bg-background px-1 py-2 text-xs font-medium tracking-wide text-muted-foreground uppercase"
                style={{ gridTemplateColumns: CONTINUITY_GRID_COLUMNS }}
              >
                {COLUMN_TITLES.map((key) => (
                  <div key={key} className="px-2">
                    {t(key)}
                  </div>
                ))}
              </div>
              <VirtualRows items={items} scrollRef={scroll} />
            </>
          )}
        </div>
      </div>
      {activeLayout && (
        <div className="hidden print:block print-layout" data-testid="print-layout">
          {activeLayout === "list" ? (
            <ContinuityListPrintLayout {...layoutProps} />
          ) : (
            <CostumeSheetPrintLayout {...layoutProps} projectTitle={meta.title} />
          )}
        </div>
      )}
    </div>
  );
}

interface PrintModeSetting {
  mode: PrintMode;
  setMode(mode: PrintMode): void;
  ready: boolean;
}

/** The content of one printed document, with a visible label: the choice reads on its own, not only in a tooltip. */
function PrintModeSelect({ label, setting }: { label: string; setting: PrintModeSetting }) {
  const { t } = useTranslation();
  const value = PRINT_MODES.includes(setting.mode) ? setting.mode : "both";
  return (
    <span className="flex items-center gap-1">
      <span className="text-xs text-muted-foreground" aria-hidden>
        {t("continuity_print_content")}
      </span>
      <Select value={value} onValueChange={(mode) => setting.setMode(mode as PrintMode)} disabled={!setting.ready}>
        <SelectTrigger size="sm" aria-label={label} title={label}>
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          {PRINT_MODES.map((mode) => (
            <SelectItem key={mode} value={mode}>
              {t(`print_mode_${mode}`)}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </span>
  );
}
