// The scenes view: the scene table and the scene list in two tabs, under one
// bar with the filters, the renumbering by episode and scene number, and the
// adding of a scene. Only the active tab is mounted, so leaving the table tab
// removes the table, which saves what it still holds. A scene added in the
// list is a form at the list's end until it is saved: nothing is stored before.

import { useQueryClient } from "@tanstack/react-query";
import { ArrowUpDownIcon, PlusIcon } from "lucide-react";
import { type Dispatch, type SetStateAction, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { errorMessage } from "../base/api/errors";
import {
  reads,
  useAllCharacters,
  useAllLocationDetails,
  useLocations,
  useSceneCharactersMap,
  useScenes,
  useStoryDays,
} from "../base/api/read-hooks";
import type { Character, Location, LocationDetail, NewSceneInput, Scene, SceneInput, StoryDay } from "../base/api/types";
import { useDeleteScene, useInsertSceneAfter, useReorderScenes, useUpdateScene } from "../base/api/write-hooks";
import { whenListSettled } from "../grid/list-saves";
import { mutationsInFlight, settlePendingWrites } from "../base/api/pending-writes";
import { Button } from "../base/kit/button";
import { ConfirmDeleteDialog } from "../base/kit/confirm-delete-dialog";
import { ErrorLine } from "../base/kit/form";
import { LoadingView } from "../base/kit/loading-view";
import { useConfirmDelete } from "../base/kit/use-confirm-delete";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "../base/kit/tabs";
import { useStableCallback } from "../base/lib/use-latest";
import { CharacterFilter } from "./character-filter";
import { collectEpisodes, filterScenesByEpisode, toggled } from "../shared/episode-filter";
import { EpisodeFilter } from "../shared/episode-filter-control";
import { SceneEditForm } from "./scene-edit-form";
import { SceneListRow } from "./scene-list-row";
import { naturalSceneOrder } from "./scene-order";
import { SCENE_LIST } from "./scene-bulk-table";
import { SceneColumnsMenu, SceneTableLoader } from "./scene-table-loader";
import { useVirtualRows, VirtualRows } from "./virtual-rows";

type ScenesTab = "table" | "list";

/** The form of a scene not stored yet, in place of a scene id. */
const NEW_SCENE = "new";
/** The scene whose form is open (at most one), or none. */
type Editing = number | typeof NEW_SCENE | null;

const NO_SCENES: Scene[] = [];
const NO_DAYS: StoryDay[] = [];
const NO_LOCATIONS: Location[] = [];
const NO_DETAILS: LocationDetail[] = [];
const NO_CHARACTERS: Character[] = [];

export function ScenesScreen() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const scenesQuery = useScenes();
  const storyDaysQuery = useStoryDays();
  const { data: allCharacters = NO_CHARACTERS } = useAllCharacters();
  const insertScene = useInsertSceneAfter();
  const reorderScenes = useReorderScenes();

  const [tab, setTab] = useState<ScenesTab>("table");
  const [editingId, setEditingId] = useState<Editing>(null);
  const [revealId, setRevealId] = useState<Editing>(null);
  const [episodeFilter, setEpisodeFilter] = useState<ReadonlySet<string>>(new Set());
  const [characterFilter, setCharacterFilter] = useState<ReadonlySet<number>>(new Set());
  const [reorderCount, setReorderCount] = useState(0);
  const [reordering, setReordering] = useState(false);
  const [actionError, setActionError] = useState<string | null>(null);

  const scenes = scenesQuery.data ?? NO_SCENES;
  const episodes = useMemo(() => collectEpisodes(scenes), [scenes]);
  // The new scene's form closes once it is stored, unless another form took its place meanwhile.
  const closeNewScene = useStableCallback((id: number) => {
    if (editingId !== NEW_SCENE) return;
    setEditingId(null);
    setRevealId(id);
  });
  // A new scene goes after the last scene of the whole list, filtered or not,
  // with its fields and characters in the insertion's one write.
  const createScene = useStableCallback(async (input: NewSceneInput, characterIds: readonly number[]) => {
    const scene = await insertScene.mutateAsync({ afterId: scenes.at(-1)?.id ?? null, scene: { input, characterIds } });
    closeNewScene(scene.id);
    return scene;
  });

  if (scenesQuery.isLoading || storyDaysQuery.isLoading) return <LoadingView />;
  if ((scenesQuery.isError && !scenesQuery.data) || (storyDaysQuery.isError && !storyDaysQuery.data)) {
    return (
      <div data-view="scenes" className="flex h-full items-center justify-center p-8 text-sm text-muted-foreground">
        {t("error_loading_data")}
      </div>
    );
  }

  const fail = (error: unknown) => setActionError(t("setup_save_failed", { error: errorMessage(error) }));

  // Renumbers every scene, whatever the filter shows. Saves still held by a
  // table or a form go first, so that the order is taken from what they wrote.
  const reorder = async () => {
    setReordering(true);
    setActionError(null);
    try {
      await settlePendingWrites(mutationsInFlight(queryClient));
      await whenListSettled(SCENE_LIST);
      const fresh = await queryClient.fetchQuery(reads.scenes).catch(() => undefined);
      await reorderScenes.mutateAsync(naturalSceneOrder(fresh ?? scenes));
      await queryClient.refetchQueries({ queryKey: reads.scenes.queryKey });
      setReorderCount((count) => count + 1);
    } catch (error) {
      fail(error);
    } finally {
      setReordering(false);
    }
  };

  const addScene = () => {
    setActionError(null);
    setEditingId(NEW_SCENE);
    setRevealId(NEW_SCENE);
  };

  return (
    <Tabs
      value={tab}
      onValueChange={(value) => setTab(value as ScenesTab)}
      data-view="scenes"
      className="h-full gap-0"
    >
      <div className="flex flex-wrap items-center gap-2 border-b px-4 py-2">
        <TabsList>
          <TabsTrigger value="table">{t("bulk_edit_table_label")}</TabsTrigger>
          <TabsTrigger value="list">{t("scenes_heading")}</TabsTrigger>
        </TabsList>
        <div className="ml-auto flex flex-wrap items-center justify-end gap-2">
          <EpisodeFilter
            episodes={episodes}
            selectedEpisodes={episodeFilter}
            onToggle={(episode) => setEpisodeFilter((set) => toggled(set, episode))}
            onClear={() => setEpisodeFilter(new Set())}
          />
          {tab === "table" && (
            <>
              <CharacterFilter
                allCharacters={allCharacters}
                selectedIds={characterFilter}
                onToggle={(id) => setCharacterFilter((set) => toggled(set, id))}
                onClear={() => setCharacterFilter(new Set())}
              />
              <SceneColumnsMenu />
            </>
          )}
          <Button variant="outline" size="sm" disabled={reordering || scenes.length === 0} onClick={() => void reorder()}>
            <ArrowUpDownIcon />
            {t("scenes_sort_reorder")}
          </Button>
          {tab === "list" && (
            <Button size="sm" disabled={insertScene.isPending} onClick={addScene}>
              <PlusIcon />
              {t("scenes_add_scene")}
            </Button>
          )}
        </div>
      </div>
      {actionError && <ErrorLine className="border-b px-4 py-2">{actionError}</ErrorLine>}
      <TabsContent value="table" className="min-h-0 overflow-auto">
        <SceneTableLoader
          key={reorderCount}
          externalEpisodeFilter={episodeFilter}
          externalCharacterFilter={characterFilter}
        />
      </TabsContent>
      <TabsContent value="list" className="min-h-0">
        <SceneList
          scenes={scenes}
          storyDays={storyDaysQuery.data ?? NO_DAYS}
          episodeFilter={episodeFilter}
          editingId={editingId}
          setEditingId={setEditingId}
          revealId={revealId}
          onRevealed={() => setRevealId(null)}
          onCreate={createScene}
          isInserting={insertScene.isPending}
          onLateFailure={setActionError}
        />
      </TabsContent>
    </Tabs>
  );
}

interface SceneListProps {
  scenes: readonly Scene[];
  storyDays: readonly StoryDay[];
  episodeFilter: ReadonlySet<string>;
  editingId: Editing;
  setEditingId: Dispatch<SetStateAction<Editing>>;
  /** A line to scroll into view once it is listed (a new scene's form, a scene just added). */
  revealId: Editing;
  onRevealed(): void;
  onCreate(input: NewSceneInput, characterIds: readonly number[]): Promise<Scene>;
  isInserting: boolean;
  onLateFailure(message: string): void;
}

function SceneList({
  scenes,
  storyDays,
  episodeFilter,
  editingId,
  setEditingId,
  revealId,
  onRevealed,
  onCreate,
  isInserting,
  onLateFailure,
}: SceneListProps) {
  const { t } = useTranslation();
  const { data: locations = NO_LOCATIONS } = useLocations();
  const { data: details = NO_DETAILS } = useAllLocationDetails();
  const { sceneCharactersMap } = useSceneCharactersMap();
  const updateScene = useUpdateScene();
  const deleteScene = useDeleteScene();
  const scrollRef = useRef<HTMLDivElement>(null);

  const deletion = useConfirmDelete({
    remove: (scene: Scene) => deleteScene.mutateAsync(scene.id),
  });

  const shown = useMemo(() => filterScenesByEpisode(scenes, episodeFilter), [scenes, episodeFilter]);
  const dayNumbers = useMemo(() => new Map(storyDays.map((day) => [day.id, day.day_number])), [storyDays]);
  const locationNames = useMemo(() => new Map(locations.map((location) => [location.id, location.name])), [locations]);
  const detailNames = useMemo(() => new Map(details.map((detail) => [detail.id, detail.name])), [details]);

  // A new scene's form is the line after the last one shown.
  const drafting = editingId === NEW_SCENE;
  const indexOf = useCallback(
    (target: Editing) => {
      if (target === NEW_SCENE) return drafting ? shown.length : -1;
      return shown.findIndex((scene) => scene.id === target);
    },
    [shown, drafting],
  );
  const virtualizer = useVirtualRows({
    count: shown.length + (drafting ? 1 : 0),
    scrollRef,
    estimateSize: 64,
    getItemKey: useCallback((index: number) => (index < shown.length ? shown[index].id : NEW_SCENE), [shown]),
    keepIndex: indexOf(editingId),
  });

  useEffect(() => {
    if (revealId === null) return;
    const index = indexOf(revealId);
    if (index === -1) return;
    virtualizer.scrollToIndex(index, { align: "center" });
    onRevealed();
  }, [revealId, indexOf, virtualizer, onRevealed]);

  const onEdit = useCallback((scene: Scene) => setEditingId(scene.id), [setEditingId]);
  const onDelete = useStableCallback((scene: Scene) => deletion.ask(scene));
  const closeForm = useCallback(
    (id: number) => setEditingId((current) => (current === id ? null : current)),
    [setEditingId],
  );
  const cancelEdit = useCallback(() => setEditingId(null), [setEditingId]);
  const { mutateAsync: update } = updateScene;
  const saveScene = useCallback(
    async (input: SceneInput) => {
      await update(input);
      closeForm(input.id);
    },
    [update, closeForm],
  );

  if (scenes.length === 0 && !drafting) {
    return (
      <div className="flex h-full items-center justify-center p-8 text-center text-sm text-muted-foreground">
        {t("scenes_empty")}
      </div>
    );
  }

  return (
    <div ref={scrollRef} className="h-full overflow-auto" data-testid="scene-list">
      <VirtualRows
        virtualizer={virtualizer}
        className="mx-4 my-3"
        renderRow={(index) => {
          // The line after the last scene shown is a new scene's form.
          const scene = index < shown.length ? shown[index] : null;
          return (
            <div className="pb-2">
              {scene === null || scene.id === editingId ? (
                <SceneEditForm
                  scene={scene}
                  storyDays={storyDays}
                  locations={locations}
                  allLocationDetails={details}
                  onSave={saveScene}
                  onCreate={onCreate}
                  onCancel={cancelEdit}
                  isSaving={scene ? updateScene.isPending : isInserting}
                  onLateFailure={onLateFailure}
                />
              ) : (
                <SceneListRow
                  scene={scene}
                  characters={sceneCharactersMap.get(scene.id) ?? NO_CHARACTERS}
                  storyDayNumber={scene.story_day_id === null ? null : (dayNumbers.get(scene.story_day_id) ?? null)}
                  locationName={scene.location_id === null ? null : (locationNames.get(scene.location_id) ?? null)}
                  locationDetailName={
                    scene.location_detail_id === null ? null : (detailNames.get(scene.location_detail_id) ?? null)
                  }
                  onEdit={onEdit}
                  onDelete={onDelete}
                />
              )}
            </div>
          );
        }}
      />
      <ConfirmDeleteDialog {...deletion.dialog} title={t("scenes_delete_title")}>
        <p>{t("scenes_delete_body", { name: deletion.shown ? deletion.shown.scene_number || "(untitled)" : "" })}</p>
      </ConfirmDeleteDialog>
    </div>
  );
}
