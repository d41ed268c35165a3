// Cached reads. The query client keeps TanStack's defaults (stale at once, three
// retries); select functions are module-level so a selected list is recomputed
// only when the cached result changes.

import { useQuery } from "@tanstack/react-query";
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

export const useAppSettings = () => useQuery({ queryKey: queryKeys.appSettings, queryFn: getAppSettings });

export const useScenes = () => useQuery({ queryKey: queryKeys.scenes, queryFn: listScenes });

export const useStoryDays = () => useQuery({ queryKey: queryKeys.storyDays, queryFn: listStoryDays });

export const useLocations = () => useQuery({ queryKey: queryKeys.locations, queryFn: listLocations });

export const useAllLocationDetails = () =>
  useQuery({ queryKey: queryKeys.allLocationDetails, queryFn: listAllLocationDetails });

export const useProjectSettings = () =>
  useQuery({ queryKey: queryKeys.projectSettings, queryFn: getProjectSettings });

export const useSceneCharacters = (sceneId: number) =>
  useQuery({ queryKey: queryKeys.sceneCharacters(sceneId), queryFn: () => listSceneCharacters(sceneId) });

export const useProjectOverview = () =>
  useQuery({ queryKey: queryKeys.projectOverview, queryFn: getProjectOverview });

export const usePrincipals = () =>
  useQuery({ queryKey: queryKeys.principals, queryFn: listPrincipals, select: sortByRoleNumber });

export const useExtras = () => useQuery({ queryKey: queryKeys.extras, queryFn: listExtras, select: sortByRoleNumber });

export const useAllCharacters = () =>
  useQuery({ queryKey: queryKeys.allCharacters, queryFn: listAllCharacters, select: sortAllCharacters });

export const useCharacterContinuity = (characterId: number) =>
  useQuery({
    queryKey: queryKeys.characterContinuity(characterId),
    queryFn: () => getCharacterContinuity(characterId),
  });

export const useCharacterCostumes = (characterId: number) =>
  useQuery({
    queryKey: queryKeys.characterCostumes(characterId),
    queryFn: () => listCharacterCostumes(characterId),
  });

export const useCharacterSceneCostumes = (characterId: number) =>
  useQuery({
    queryKey: queryKeys.characterSceneCostumes(characterId),
    queryFn: () => listCharacterSceneCostumes(characterId),
  });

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
