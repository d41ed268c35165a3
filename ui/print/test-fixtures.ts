// Small records for the print tests: only the fields a test names differ from
// an empty scene, character, day or costume.

import type {
  CharacterContinuity,
  Costume,
  CostumeAssignment,
  SceneWithCoCharacters,
  StoryDay,
  StoryDayWithScenes,
} from "../base/api/types";
import { makeCharacter, makeScene } from "../base/api/test-records";
import { assignmentsBySceneOf, byId, type PrintDocument } from "./page-model";

export const scene = makeScene;
export const character = makeCharacter;

export const storyDay = (id: number, fields: Partial<StoryDay> = {}): StoryDay => ({
  id,
  day_number: id,
  title: null,
  date: null,
  notes: null,
  ...fields,
});

export const entry = (sceneId: number, fields: Partial<SceneWithCoCharacters> = {}): SceneWithCoCharacters => ({
  scene: scene(sceneId),
  actor_notes: null,
  co_principals: [],
  co_extras: [],
  ...fields,
});

export const costume = (id: number, name: string, fields: Partial<Costume> = {}): Costume => ({
  id,
  character_id: 1,
  name,
  description: null,
  notes: null,
  created_at: "2025-02-03 10:00:00",
  ...fields,
});

export const assignment = (
  sceneId: number,
  costumeId: number,
  fields: Partial<CostumeAssignment> = {},
): CostumeAssignment => ({
  scene_id: sceneId,
  character_id: 1,
  costume_id: costumeId,
  notes: null,
  show_in_costume_sheet: true,
  ...fields,
});

export const day = (id: number, sceneIds: number[]): StoryDayWithScenes => ({
  story_day: storyDay(id),
  scenes: sceneIds.map((sceneId) => entry(sceneId)),
});

/** Character 1's document over the given days and unassigned scenes. */
export function document(
  days: StoryDayWithScenes[],
  unassigned: SceneWithCoCharacters[] = [],
  extras: { costumes?: Costume[]; assignments?: CostumeAssignment[]; printMode?: string } = {},
): PrintDocument {
  const continuity: CharacterContinuity = { character: character(1), story_days: days, unassigned_scenes: unassigned };
  return {
    continuity,
    locationsById: new Map(),
    detailsById: new Map(),
    assignmentsByScene: assignmentsBySceneOf(extras.assignments),
    costumesById: byId(extras.costumes),
    printMode: extras.printMode ?? "both",
  };
}
