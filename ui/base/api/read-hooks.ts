// Cached reads. The query client keeps TanStack's defaults (stale at once, three
// retries); select functions are module-level so a selected list is recomputed
// only when the cached result changes.

import { queryOptions, useQuery } from "@tanstack/react-query";
import { useMemo } from "react";
import {
  getAppSettings,
  getCharacterContinuity,
  getProjectOverview,
  getProjectSettings,
  listAllCharacters,
  listAllLocationDetails,
  listCharacterCostumes,
  listCharacterSceneCostumes,
  listExtras,
  listLocations,
  listPrincipals,
  listSceneCharacters,
  listScenes,
  listStoryDays,
} from "./commands";
import { queryKeys } from "./query-keys";
import { sortAllCharacters, sortByRoleNumber } from "./sort";
import type { Character } from "./types";

/**
 * Every cached read, defined once: its key and how it is fetched. Hooks,
 * `useQueries`, `fetchQuery` and the refresh before a print all take them from
 * here.
 */
export const reads = {
  appSettings: queryOptions({ queryKey: queryKeys.appSettings, queryFn: getAppSettings }),
  scenes: queryOptions({ queryKey: queryKeys.scenes, queryFn: listScenes }),
  storyDays: queryOptions({ queryKey: queryKeys.storyDays, queryFn: listStoryDays }),
  locations: queryOptions({ queryKey: queryKeys.locations, queryFn: listLocations }),
  allLocationDetails: queryOptions({ queryKey: queryKeys.allLocationDetails, queryFn: listAllLocationDetails }),
  projectSettings: queryOptions({ queryKey: queryKeys.projectSettings, queryFn: getProjectSettings }),
  projectOverview: queryOptions({ queryKey: queryKeys.projectOverview, queryFn: getProjectOverview }),
  principals: queryOptions({ queryKey: queryKeys.principals, queryFn: listPrincipals }),
  extras: queryOptions({ queryKey: queryKeys.extras, queryFn: listExtras }),
  allCharacters: queryOptions({ queryKey: queryKeys.allCharacters, queryFn: listAllCharacters }),
  sceneCharacters: (sceneId: number) =>
    queryOptions({ queryKey: queryKeys.sceneCharacters(sceneId), queryFn: () => listSceneCharacters(sceneId) }),
  characterContinuity: (characterId: number) =>
    queryOptions({
      queryKey: queryKeys.characterContinuity(characterId),
      queryFn: () => getCharacterContinuity(characterId),
    }),
  characterCostumes: (characterId: number) =>
    queryOptions({
      queryKey: queryKeys.characterCostumes(characterId),
      queryFn: () => listCharacterCostumes(characterId),
    }),
  characterSceneCostumes: (characterId: number) =>
    queryOptions({
      queryKey: queryKeys.characterSceneCostumes(characterId),
      queryFn: () => listCharacterSceneCostumes(characterId),
    }),
};

export const useAppSettings = () => useQuery(reads.appSettings);
export const useScenes = () => useQuery(reads.scenes);
export const useStoryDays = () => useQuery(reads.storyDays);
export const useLocations = () => useQuery(reads.locations);
export const useAllLocationDetails = () => useQuery(reads.allLocationDetails);
export const useProjectSettings = () => useQuery(reads.projectSettings);
export const useSceneCharacters = (sceneId: number) => useQuery(reads.sceneCharacters(sceneId));
export const useProjectOverview = () => useQuery(reads.projectOverview);
export const usePrincipals = () => useQuery({ ...reads.principals, select: sortByRoleNumber });
export const useExtras = () => useQuery({ ...reads.extras, select: sortByRoleNumber });
export const useAllCharacters = () => useQuery({ ...reads.allCharacters, select: sortAllCharacters });
export const useCharacterContinuity = (characterId: number) => useQuery(reads.characterContinuity(characterId));
export const useCharacterCostumes = (characterId: number) => useQuery(reads.characterCostumes(characterId));
export const useCharacterSceneCostumes = (characterId: number) =>
  useQuery(reads.characterSceneCostumes(characterId));

/** Each scene's characters, from the overview; empty until the overview has arrived. */
export function useSceneCharactersMap() {
  const { data, isLoading } = useProjectOverview();
  const sceneCharactersMap = useMemo(() => {
    const map = new Map<number, Character[]>();
    if (!data) return map;
    for (const day of data.story_days) {
      for (const entry of day.scenes) map.set(entry.scene.id, entry.characters);
    }
    for (const entry of data.unassigned_scenes) map.set(entry.scene.id, entry.characters);
    return map;
  }, [data]);
  return { sceneCharactersMap, isLoading };
}
