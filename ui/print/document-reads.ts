// What a character's printed documents (continuity list, costume sheet) are drawn from, so that a
// print and an export refresh the same reads before they lay anything out.

import type { QueryKey } from "@tanstack/react-query";
import { reads } from "../base/api/read-hooks";

/** The reads of the documents of these characters. */
export const documentReadKeys = (characterIds: readonly number[]): QueryKey[] => [
  ...characterIds.flatMap((id) => [
    reads.characterContinuity(id).queryKey,
    reads.characterCostumes(id).queryKey,
    reads.characterSceneCostumes(id).queryKey,
  ]),
  reads.locations.queryKey,
  reads.allLocationDetails.queryKey,
  reads.projectSettings.queryKey,
];
