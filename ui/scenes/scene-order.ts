// The order a reorder gives the scenes: by episode (scenes without one last),
// then by scene number, both in natural order; equal scenes keep their order.

import { compareScenes } from "../base/api/sort";
import type { Scene } from "../base/api/types";

export function naturalSceneOrder(scenes: readonly Scene[]): number[] {
  return [...scenes].sort(compareScenes).map((scene) => scene.id);
}
