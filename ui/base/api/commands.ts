// One calling function per backend command the interface uses, named as the
// command in camelCase. Results and errors pass through untouched, except that
// the two grouped results are put into natural scene order.

import { invoke } from "./shell";
import { sortSceneEntries } from "./sort";
import type {
  AppSettings,
  Character,
  CharacterContinuity,
  CharacterInput,
  Costume,
  CostumeAssignment,
  CostumeInput,
  Location,
  LocationDetail,
  NewScene,
  ProjectMeta,
  ProjectOverview,
  ProjectSettings,
  ResolvedSceneLocation,
  Scene,
  SceneInput,
  StoryDay,
  StoryDayInput,
} from "./types";

// A key whose value is undefined must not reach the backend at all: the
// desktop bridge would otherwise pass it on as a value of its own.
function call<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const sent: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(args)) {
    if (value !== undefined) sent[key] = value;
  }
  return invoke<T>(cmd, sent);
}

// Project files and application settings

export const createProject = (path: string, title: string) =>
  call<ProjectMeta>("create_project", { path, title });

export const openProject = (path: string) => call<ProjectMeta>("open_project", { path });

export const closeProject = () => call<null>("close_project");

export const getAppSettings = () => call<AppSettings>("get_app_settings");

export const clearLastOpened = () => call<AppSettings>("clear_last_opened");

export const removeRecentProject = (path: string) =>
  call<AppSettings>("remove_recent_project", { path });

export const duplicateProjectFile = (srcPath: string, dstPath: string, newTitle: string) =>
  call<ProjectMeta>("duplicate_project_file", { srcPath, dstPath, newTitle });

export const renameProject = (path: string, newTitle: string) =>
  call<ProjectMeta>("rename_project", { path, newTitle });

export const setPdfExportPath = (path: string | null) =>
  call<AppSettings>("set_pdf_export_path", { path });

export const setUiZoom = (zoom: number | null) => call<AppSettings>("set_ui_zoom", { zoom });

export const savePdfToPath = (path: string, data: string) =>
  call<null>("save_pdf_to_path", { path, data });

export const getProjectSettings = () => call<ProjectSettings>("get_project_settings");

export const setProjectSettings = (settings: ProjectSettings) =>
  call<null>("set_project_settings", { settings });

export async function getProjectOverview(): Promise<ProjectOverview> {
  const overview = await call<ProjectOverview>("get_project_overview");
  return {
    ...overview,
    story_days: overview.story_days.map((day) => ({ ...day, scenes: sortSceneEntries(day.scenes) })),
    unassigned_scenes: sortSceneEntries(overview.unassigned_scenes),
  };
}

// Story days

export const listStoryDays = () => call<StoryDay[]>("list_story_days");

export const upsertStoryDay = (input: StoryDayInput) => call<StoryDay>("upsert_story_day", { input });

export const deleteStoryDay = (id: number) => call<null>("delete_story_day", { id });

// Scenes

export const listScenes = () => call<Scene[]>("list_scenes");

export const getScene = (id: number) => call<Scene>("get_scene", { id });

/** Without `scene` the new scene is empty; with it, its fields and characters are written with it. */
export const insertSceneAfter = (afterId?: number | null, scene?: NewScene) =>
  call<Scene>("insert_scene_after", { afterId, ...scene });

export const updateScene = (input: SceneInput) => call<Scene>("update_scene", { input });

export const deleteScene = (id: number) => call<null>("delete_scene", { id });

export const reorderScenes = (ids: number[]) => call<null>("reorder_scenes", { ids });

// Characters

export const listPrincipals = () => call<Character[]>("list_principals");

export const listExtras = () => call<Character[]>("list_extras");

export const listAllCharacters = () => call<Character[]>("list_all_characters");

export const upsertCharacter = (input: CharacterInput) => call<Character>("upsert_character", { input });

export const deleteCharacter = (id: number) => call<null>("delete_character", { id });

export const assignCharacterToScene = (sceneId: number, characterId: number, involvement?: string | null) =>
  call<null>("assign_character_to_scene", { sceneId, characterId, involvement });

export const removeCharacterFromScene = (sceneId: number, characterId: number) =>
  call<null>("remove_character_from_scene", { sceneId, characterId });

export const listSceneCharacters = (sceneId: number) =>
  call<Character[]>("list_scene_characters", { sceneId });

export async function getCharacterContinuity(characterId: number): Promise<CharacterContinuity> {
  const continuity = await call<CharacterContinuity>("get_character_continuity", { characterId });
  return {
    ...continuity,
    story_days: continuity.story_days.map((day) => ({ ...day, scenes: sortSceneEntries(day.scenes) })),
    unassigned_scenes: sortSceneEntries(continuity.unassigned_scenes),
  };
}

export const updateActorNotes = (sceneId: number, characterId: number, actorNotes?: string | null) =>
  call<null>("update_actor_notes", { sceneId, characterId, actorNotes });

// Locations

export const listLocations = () => call<Location[]>("list_locations");

export const createLocation = (name: string, notes?: string | null) =>
  call<Location>("create_location", { name, notes: notes ?? null });

export const updateLocation = (id: number, name: string, notes?: string | null) =>
  call<Location>("update_location", { id, name, notes: notes ?? null });

export const deleteLocation = (id: number) => call<null>("delete_location", { id });

export const listAllLocationDetails = () => call<LocationDetail[]>("list_all_location_details");

export const createLocationDetail = (locationId: number, name: string) =>
  call<LocationDetail>("create_location_detail", { locationId, name });

export const updateLocationDetail = (id: number, name: string) =>
  call<LocationDetail>("update_location_detail", { id, name });

export const deleteLocationDetail = (id: number) => call<null>("delete_location_detail", { id });

export const resolveSceneLocation = (name: string, detailName?: string | null) =>
  call<ResolvedSceneLocation>("resolve_scene_location", { name, detailName: detailName ?? null });

// Costumes

export const listCharacterCostumes = (characterId: number) =>
  call<Costume[]>("list_character_costumes", { characterId });

export const upsertCostume = (input: CostumeInput) => call<Costume>("upsert_costume", { input });

export const deleteCostume = (id: number) => call<null>("delete_costume", { id });

export const listCharacterSceneCostumes = (characterId: number) =>
  call<CostumeAssignment[]>("list_character_scene_costumes", { characterId });

export const setSceneCharacterCostume = (sceneId: number, costumeId: number) =>
  call<null>("set_scene_character_costume", { sceneId, costumeId });

export const removeCostumeFromScene = (sceneId: number, costumeId: number) =>
  call<null>("remove_costume_from_scene", { sceneId, costumeId });

export const updateCostumeAssignment = (sceneId: number, costumeId: number, notes?: string | null) =>
  call<null>("update_costume_assignment", { sceneId, costumeId, notes });

export const setCostumeAssignmentVisibility = (sceneId: number, costumeId: number, showInCostumeSheet: boolean) =>
  call<null>("set_costume_assignment_visibility", { sceneId, costumeId, showInCostumeSheet });
