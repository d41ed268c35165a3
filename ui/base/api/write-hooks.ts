// Writes and the cache invalidation table. Each hook is one row of
// `invalidationTable`: what it calls and which cached reads it marks stale after
// a success (and after a failure, for the rows that say so). A failed write is never retried.
// The tables' writes have their rows in `tableWriteTable`. Nothing else decides what goes stale.

import {
  type MutationOptions,
  type QueryClient,
  type QueryKey,
  useMutation,
  useQueryClient,
} from "@tanstack/react-query";
import {
  assignCharacterToScene,
  createLocation,
  createLocationDetail,
  deleteCharacter,
  deleteCostume,
  deleteLocation,
  deleteLocationDetail,
  deleteScene,
  deleteStoryDay,
  insertSceneAfter,
  removeCharacterFromScene,
  removeCostumeFromScene,
  reorderScenes,
  setCostumeAssignmentVisibility,
  setPdfExportPath,
  setProjectSettings,
  setSceneCharacterCostume,
  setUiZoom,
  updateActorNotes,
  updateCostumeAssignment,
  updateLocation,
  updateLocationDetail,
  updateScene,
  upsertCharacter,
  upsertCostume,
  upsertStoryDay,
} from "./commands";
import { queryKeys } from "./query-keys";
import type { CharacterInput, CostumeInput, NewScene, ProjectSettings, SceneInput, StoryDayInput } from "./types";

export interface WriteEntry<V, R, P> {
  call: (vars: V, param: P) => Promise<R>;
  invalidates: (vars: V, param: P) => QueryKey[];
  /** Written into the cache before the call, so that every view changes at once. */
  optimistic?: (vars: V) => { key: QueryKey; data: unknown };
  /**
   * A failure refreshes the reads as well: a delete that fails ("Not found") leaves a record on
   * screen that may be gone; a form that stays open on its record's failure does not need the
   * list to hold that record. Writes whose forms close when their record leaves the list keep the
   * list as it is, so that what was typed stays on screen with the error.
   */
  refreshOnFailure?: boolean;
}

const entry = <V, R, P = void>(e: WriteEntry<V, R, P>) => e;

interface ScenePair {
  sceneId: number;
  characterId: number;
}

interface SceneInsertion {
  afterId: number | null;
  scene?: NewScene;
}

interface SceneCostume {
  sceneId: number;
  costumeId: number;
}

const sceneCostumeKeys = (characterId: number): QueryKey[] => [queryKeys.characterSceneCostumes(characterId)];

export const invalidationTable = {
  useSetPdfExportPath: entry({
    call: (path: string | null) => setPdfExportPath(path),
    invalidates: () => [queryKeys.appSettings],
  }),
  useSetUiZoom: entry({
    call: (zoom: number | null) => setUiZoom(zoom),
    invalidates: () => [queryKeys.appSettings],
  }),
  useInsertSceneAfter: entry({
    call: ({ afterId, scene }: SceneInsertion) => insertSceneAfter(afterId, scene),
    // Characters stored with the scene show in the overview's lists of each scene's characters.
    invalidates: ({ scene }: SceneInsertion) =>
      scene?.characterIds?.length ? [queryKeys.scenes, queryKeys.projectOverview] : [queryKeys.scenes],
    // The scene it was to follow may be gone: read the list again, so that saving again can succeed.
    // The new scene's form is no record of the list and keeps what was typed.
    refreshOnFailure: true,
  }),
  useUpdateScene: entry({
    call: (input: SceneInput) => updateScene(input),
    invalidates: () => [queryKeys.scenes],
  }),
  useDeleteScene: entry({
    call: (id: number) => deleteScene(id),
    invalidates: () => [queryKeys.scenes, queryKeys.locations, queryKeys.allLocationDetails],
    refreshOnFailure: true,
  }),
  useReorderScenes: entry({
    call: (ids: number[]) => reorderScenes(ids),
    invalidates: () => [queryKeys.scenes],
  }),
  useUpsertStoryDay: entry({
    call: (input: StoryDayInput) => upsertStoryDay(input),
    invalidates: () => [queryKeys.storyDays],
    refreshOnFailure: true,
  }),
  useDeleteStoryDay: entry({
    call: (id: number) => deleteStoryDay(id),
    invalidates: () => [queryKeys.storyDays, queryKeys.scenes],
    refreshOnFailure: true,
  }),
  useCreateLocation: entry({
    call: ({ name, notes }: { name: string; notes?: string | null }) => createLocation(name, notes),
    invalidates: () => [queryKeys.locations],
  }),
  useUpdateLocation: entry({
    call: ({ id, name, notes }: { id: number; name: string; notes?: string | null }) =>
      updateLocation(id, name, notes),
    invalidates: () => [queryKeys.locations],
  }),
  useDeleteLocation: entry({
    call: (id: number) => deleteLocation(id),
    invalidates: () => [queryKeys.locations, queryKeys.allLocationDetails, queryKeys.scenes],
    refreshOnFailure: true,
  }),
  useCreateLocationDetail: entry({
    call: ({ locationId, name }: { locationId: number; name: string }) => createLocationDetail(locationId, name),
    invalidates: () => [queryKeys.allLocationDetails],
  }),
  useUpdateLocationDetail: entry({
    // The location id travels with the variables for the caller's sake; the command takes only id and name.
    call: ({ id, name }: { id: number; name: string; locationId: number }) => updateLocationDetail(id, name),
    invalidates: () => [queryKeys.allLocationDetails],
  }),
  useDeleteLocationDetail: entry({
    call: ({ id }: { id: number; locationId: number }) => deleteLocationDetail(id),
    invalidates: () => [queryKeys.allLocationDetails, queryKeys.scenes],
    refreshOnFailure: true,
  }),
  useSetProjectSettings: entry({
    call: (settings: ProjectSettings) => setProjectSettings(settings),
    invalidates: () => [queryKeys.projectSettings],
    // Not rolled back on failure: the written record stays until the next refetch.
    optimistic: (settings: ProjectSettings) => ({ key: queryKeys.projectSettings, data: settings }),
  }),
  useAssignCharacterToScene: entry({
    call: ({ sceneId, characterId }: ScenePair) => assignCharacterToScene(sceneId, characterId),
    invalidates: ({ sceneId }: ScenePair) => [queryKeys.sceneCharacters(sceneId), queryKeys.projectOverview],
  }),
  useRemoveCharacterFromScene: entry({
    call: ({ sceneId, characterId }: ScenePair) => removeCharacterFromScene(sceneId, characterId),
    invalidates: ({ sceneId }: ScenePair) => [queryKeys.sceneCharacters(sceneId), queryKeys.projectOverview],
  }),
  useUpsertCharacter: entry({
    call: (input: CharacterInput) => upsertCharacter(input),
    invalidates: () => [queryKeys.characters],
  }),
  useDeleteCharacter: entry({
    call: (id: number) => deleteCharacter(id),
    invalidates: () => [queryKeys.characters],
    refreshOnFailure: true,
  }),
  useUpdateActorNotes: entry({
    call: ({ sceneId, actorNotes }: { sceneId: number; actorNotes: string | null }, characterId: number) =>
      updateActorNotes(sceneId, characterId, actorNotes),
    invalidates: (_vars, characterId) => [queryKeys.characterContinuity(characterId)],
  }),
  useUpsertCostume: entry({
    call: (input: CostumeInput, _characterId: number) => upsertCostume(input),
    invalidates: (_vars, characterId) => [queryKeys.characterCostumes(characterId)],
  }),
  useDeleteCostume: entry({
    call: (id: number, _characterId: number) => deleteCostume(id),
    invalidates: (_vars, characterId) => [
      queryKeys.characterCostumes(characterId),
      queryKeys.characterSceneCostumes(characterId),
    ],
    refreshOnFailure: true,
  }),
  useSetSceneCharacterCostume: entry({
    call: ({ sceneId, costumeId }: SceneCostume, _characterId: number) => setSceneCharacterCostume(sceneId, costumeId),
    invalidates: (_vars, characterId) => sceneCostumeKeys(characterId),
  }),
  useRemoveCostumeFromScene: entry({
    call: ({ sceneId, costumeId }: SceneCostume, _characterId: number) => removeCostumeFromScene(sceneId, costumeId),
    invalidates: (_vars, characterId) => sceneCostumeKeys(characterId),
  }),
  useUpdateCostumeAssignment: entry({
    call: ({ sceneId, costumeId, notes }: SceneCostume & { notes: string | null }, _characterId: number) =>
      updateCostumeAssignment(sceneId, costumeId, notes),
    invalidates: (_vars, characterId) => sceneCostumeKeys(characterId),
  }),
  useSetCostumeAssignmentVisibility: entry({
    call: (
      { sceneId, costumeId, showInCostumeSheet }: SceneCostume & { showInCostumeSheet: boolean },
      _characterId: number,
    ) => setCostumeAssignmentVisibility(sceneId, costumeId, showInCostumeSheet),
    invalidates: (_vars, characterId) => sceneCostumeKeys(characterId),
  }),
};

/**
 * The rows of the tables' own writes. The tables save through their savers' queues rather than
 * the hooks above, and read again once a run of saves is over; what each kind of write makes
 * stale is decided here all the same.
 */
export const tableWriteTable = {
  /** A scene row inserted, saved, moved or deleted. */
  sceneRow: [queryKeys.scenes],
  /** A location or location detail named in a scene row was found or created. */
  sceneLocation: [queryKeys.locations, queryKeys.allLocationDetails],
  /** A story day named in a scene row was created. */
  sceneStoryDay: [queryKeys.storyDays],
  /** A scene row's characters changed. */
  sceneCharacters: [queryKeys.projectOverview],
  /** A character row saved or deleted. */
  characterRow: [queryKeys.characters],
} as const satisfies Record<string, readonly QueryKey[]>;

export type TableWrite = keyof typeof tableWriteTable;

/** Marks what a kind of table write made stale; with `refetch`, the reads in use are read again. */
export function invalidateTableWrite(queryClient: QueryClient, write: TableWrite, refetch = true) {
  return invalidateKeys(queryClient, tableWriteTable[write], refetch);
}

function invalidateKeys(queryClient: QueryClient, keys: readonly QueryKey[], refetch = true) {
  // Started in table order; the write settles once the active reads have refetched.
  const refetchType = refetch ? "active" : "none";
  return Promise.all(keys.map((queryKey) => queryClient.invalidateQueries({ queryKey, refetchType })));
}

export function invalidateSceneCostumes(queryClient: QueryClient, characterId: number) {
  return invalidateKeys(queryClient, sceneCostumeKeys(characterId));
}

export function writeOptions<V, R, P>(
  queryClient: QueryClient,
  write: WriteEntry<V, R, P>,
  param: P,
): MutationOptions<R, unknown, V> {
  return {
    mutationFn: (vars) => write.call(vars, param),
    onMutate: write.optimistic
      ? (vars) => {
          const { key, data } = write.optimistic!(vars);
          queryClient.setQueryData(key, data);
        }
      : undefined,
    onSuccess: (_data, vars) => invalidateKeys(queryClient, write.invalidates(vars, param)),
    // After a failure the screen may be stale all the same: the record was gone already ("Not
    // found"), or an optimistic value went into the cache. The caller hears of the failure at once;
    // the reads follow (a read that fails in turn is retried, which must not hold the message back).
    onError:
      write.refreshOnFailure || write.optimistic
        ? (_error, vars) => void invalidateKeys(queryClient, write.invalidates(vars, param))
        : undefined,
  };
}

function useWrite<V, R, P>(write: WriteEntry<V, R, P>, param: P) {
  const queryClient = useQueryClient();
  return useMutation(writeOptions(queryClient, write, param));
}

const rows = invalidationTable;

export const useSetPdfExportPath = () => useWrite(rows.useSetPdfExportPath, undefined);
export const useSetUiZoom = () => useWrite(rows.useSetUiZoom, undefined);
export const useInsertSceneAfter = () => useWrite(rows.useInsertSceneAfter, undefined);
export const useUpdateScene = () => useWrite(rows.useUpdateScene, undefined);
export const useDeleteScene = () => useWrite(rows.useDeleteScene, undefined);
export const useReorderScenes = () => useWrite(rows.useReorderScenes, undefined);
export const useUpsertStoryDay = () => useWrite(rows.useUpsertStoryDay, undefined);
export const useDeleteStoryDay = () => useWrite(rows.useDeleteStoryDay, undefined);
export const useCreateLocation = () => useWrite(rows.useCreateLocation, undefined);
export const useUpdateLocation = () => useWrite(rows.useUpdateLocation, undefined);
export const useDeleteLocation = () => useWrite(rows.useDeleteLocation, undefined);
export const useCreateLocationDetail = () => useWrite(rows.useCreateLocationDetail, undefined);
export const useUpdateLocationDetail = () => useWrite(rows.useUpdateLocationDetail, undefined);
export const useDeleteLocationDetail = () => useWrite(rows.useDeleteLocationDetail, undefined);
export const useSetProjectSettings = () => useWrite(rows.useSetProjectSettings, undefined);
export const useAssignCharacterToScene = () => useWrite(rows.useAssignCharacterToScene, undefined);
export const useRemoveCharacterFromScene = () => useWrite(rows.useRemoveCharacterFromScene, undefined);
export const useUpsertCharacter = () => useWrite(rows.useUpsertCharacter, undefined);
export const useDeleteCharacter = () => useWrite(rows.useDeleteCharacter, undefined);
export const useUpdateActorNotes = (characterId: number) => useWrite(rows.useUpdateActorNotes, characterId);
export const useUpsertCostume = (characterId: number) => useWrite(rows.useUpsertCostume, characterId);
export const useDeleteCostume = (characterId: number) => useWrite(rows.useDeleteCostume, characterId);
export const useSetSceneCharacterCostume = (characterId: number) =>
  useWrite(rows.useSetSceneCharacterCostume, characterId);
export const useRemoveCostumeFromScene = (characterId: number) => useWrite(rows.useRemoveCostumeFromScene, characterId);
export const useUpdateCostumeAssignment = (characterId: number) =>
  useWrite(rows.useUpdateCostumeAssignment, characterId);
export const useSetCostumeAssignmentVisibility = (characterId: number) =>
  useWrite(rows.useSetCostumeAssignmentVisibility, characterId);
