// Which scenes use which location and detail, for the locations screen.

import type { Scene } from "../base/api/types";

export interface ScenesByPlace {
  /** Per location id, its scenes that have no detail. */
  withoutDetail: Map<number, Scene[]>;
  /** Per detail id, the scenes that have that detail. */
  byDetail: Map<number, Scene[]>;
  /** Per location id, every scene that uses it, with or without a detail. */
  byLocation: Map<number, Scene[]>;
}

function push<K>(map: Map<K, Scene[]>, key: K, scene: Scene) {
  const list = map.get(key);
  if (list) list.push(scene);
  else map.set(key, [scene]);
}

/** Groups the scenes, each group keeping the order of `scenes`. */
export function groupScenesByPlace(scenes: readonly Scene[]): ScenesByPlace {
  const groups: ScenesByPlace = { withoutDetail: new Map(), byDetail: new Map(), byLocation: new Map() };
  for (const scene of scenes) {
    if (scene.location_id !== null) {
      push(groups.byLocation, scene.location_id, scene);
      if (scene.location_detail_id === null) push(groups.withoutDetail, scene.location_id, scene);
    }
    if (scene.location_detail_id !== null) push(groups.byDetail, scene.location_detail_id, scene);
  }
  return groups;
}

export const sceneNumbersText = (scenes: readonly Pick<Scene, "scene_number">[]) =>
  scenes.map((scene) => scene.scene_number).join(", ");
