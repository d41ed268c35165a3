// The scenes screen's table tab: reads what the scene table is built from and
// shows it. A table is built only after the saves of an earlier table (the
// tab left a moment ago, the language just switched) and any other write in
// flight have landed, and from reads made after them, so it never shows or
// writes back values older than those saves.

import { type FetchQueryOptions, type QueryClient, type QueryKey, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { hasPendingListSaves, takeListFailures, takeUnsavedRows, whenListSettled } from "../grid/list-saves";
import { layOverUnsavedRows, type UnsavedRow } from "../grid/unsaved-rows";
import { reads } from "../base/api/read-hooks";
import type { Location, LocationDetail, ProjectOverview, Scene, StoryDay } from "../base/api/types";
import type { TextKey } from "../base/i18n/en";
import { mutationsInFlight, whenIdle } from "../base/api/pending-writes";
import { LoadingView } from "../base/kit/loading-view";
import type { EpisodeSet } from "../shared/episode-filter";
import { SCENE_LIST, SceneBulkTable } from "./scene-bulk-table";
import { sceneRowLookups, sceneToRow } from "./scene-table-columns";

export { SceneColumnsMenu } from "./scene-columns-menu";

export interface SceneTableLoaderProps {
  /** Back action and completion of the whole-table save; the scenes screen passes none. */
  onDone?: () => void;
  externalEpisodeFilter?: EpisodeSet;
  externalCharacterFilter?: ReadonlySet<number>;
}

/** Rows to type new scenes into below the stored ones. */
const EMPTY_ROWS = 5;

/** Loads the table's data and shows the scene table, built anew when the interface language changes. */
export function SceneTableLoader(props: SceneTableLoaderProps) {
  const { i18n } = useTranslation();
  return <FreshSceneTable key={i18n.language} {...props} />;
}

interface TableData {
  scenes: Scene[];
  storyDays: StoryDay[];
  overview: ProjectOverview;
  locations: Location[];
  details: LocationDetail[];
  failures: string[];
  unsaved: UnsavedRow[];
}

type LoadState = { kind: "loading" } | { kind: "failed" } | { kind: "ready"; data: TableData };

function FreshSceneTable({ onDone, externalEpisodeFilter, externalCharacterFilter }: SceneTableLoaderProps) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [state, setState] = useState<LoadState>({ kind: "loading" });

  useEffect(() => {
    let live = true;
    loadFresh(queryClient).then(
      // What earlier tables left is taken only by the load whose table is shown.
      (reads) =>
        live &&
        setState({
          kind: "ready",
          data: { ...reads, failures: takeListFailures(SCENE_LIST), unsaved: takeUnsavedRows(SCENE_LIST) },
        }),
      () => live && setState({ kind: "failed" }),
    );
    return () => {
      live = false;
    };
  }, [queryClient]);

  if (state.kind === "loading") return <LoadingView />;
  if (state.kind === "failed") {
    return (
      <div className="flex h-full items-center justify-center p-8 text-sm text-muted-foreground">
        {t("error_loading_data")}
      </div>
    );
  }
  return (
    <TableFromData
      data={state.data}
      onDone={onDone}
      externalEpisodeFilter={externalEpisodeFilter}
      externalCharacterFilter={externalCharacterFilter}
    />
  );
}

function TableFromData({
  data,
  onDone,
  externalEpisodeFilter,
  externalCharacterFilter,
}: SceneTableLoaderProps & { data: TableData }) {
  const { t } = useTranslation();
  // Built once: later reads do not reset the table under the user's hands.
  const [initial] = useState(() => {
    const labels = new Map<string, string>();
    const translate = (key: TextKey) => {
      let label = labels.get(key);
      if (label === undefined) labels.set(key, (label = t(key)));
      return label;
    };
    const lookups = sceneRowLookups(data.storyDays, data.locations, data.details);
    const charMap = sceneCharacterIds(data.overview);
    const empty = Array.from({ length: EMPTY_ROWS });
    const rows = layOverUnsavedRows(
      {
        textRows: [...data.scenes.map((scene) => sceneToRow(scene, lookups, translate)), ...empty.map(() => [])],
        charIdRows: [...data.scenes.map((scene) => charMap.get(scene.id) ?? []), ...empty.map(() => [])],
        recordIds: [...data.scenes.map((scene) => scene.id), ...empty.map(() => null)],
      },
      data.unsaved,
    );
    return { ...rows, charMap };
  });
  return (
    <SceneBulkTable
      title=""
      backLabel={t("bulk_edit_list_view")}
      onBack={onDone}
      onComplete={onDone}
      initialTextRows={initial.textRows}
      initialCharIdRows={initial.charIdRows}
      initialSceneIds={initial.recordIds}
      existingCharMap={initial.charMap}
      existingStoryDays={data.storyDays}
      locations={data.locations}
      allLocationDetails={data.details}
      minRows={EMPTY_ROWS}
      externalEpisodeFilter={externalEpisodeFilter}
      externalCharacterFilter={externalCharacterFilter}
      earlierFailures={data.failures}
      restoredRows={initial.restored}
    />
  );
}

/** Each scene's character ids, from the overview. */
function sceneCharacterIds(overview: ProjectOverview): Map<number, number[]> {
  const map = new Map<number, number[]>();
  const add = (entries: ProjectOverview["unassigned_scenes"]) => {
    for (const entry of entries) map.set(entry.scene.id, entry.characters.map((character) => character.id));
  };
  for (const day of overview.story_days) add(day.scenes);
  add(overview.unassigned_scenes);
  return map;
}

/**
 * The five reads of the table, made once every earlier write has landed. A
 * read started before those writes (by the screen's mount) is not joined but
 * made again.
 */
async function loadFresh(queryClient: QueryClient): Promise<Omit<TableData, "failures" | "unsaved">> {
  const pending = hasPendingListSaves(SCENE_LIST) || queryClient.isMutating() > 0;
  await Promise.all([whenListSettled(SCENE_LIST), whenIdle(mutationsInFlight(queryClient))]);
  const read = async <T, K extends QueryKey>(options: FetchQueryOptions<T, Error, T, K>): Promise<T> => {
    if (pending) await queryClient.cancelQueries({ queryKey: options.queryKey, exact: true });
    return queryClient.fetchQuery(options);
  };
  const [scenes, storyDays, overview, locations, details] = await Promise.all([
    read(reads.scenes),
    read(reads.storyDays),
    read(reads.projectOverview),
    read(reads.locations),
    read(reads.allLocationDetails),
  ]);
  return { scenes, storyDays, overview, locations, details };
}
