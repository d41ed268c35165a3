// Small records for the tests of this folder.

import { makeCharacter as makeCharacterRecord } from "../shell/api/test-records";
import type { Character } from "../shell/api/types";

export { makeScene } from "../shell/api/test-records";

/** A character whose place in the list follows its id. */
export const makeCharacter = (id: number, fields: Partial<Character> = {}): Character =>
  makeCharacterRecord(id, { sort_position: id * 10, ...fields });
