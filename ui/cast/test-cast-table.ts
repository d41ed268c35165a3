// A character table's saving as tests drive it: the character commands
// answered in memory (any command can be held or made to fail) and a table
// over a row store with its saver.

import { createGridRowStore } from "../grid/grid-rows";
import { createSaveQueue } from "../grid/save-queue";
import { errorKinds, FakeCommands, typing } from "../grid/test-table";
import type { RestoredRow } from "../grid/unsaved-rows";
import { makeCharacter } from "../base/api/test-records";
import type { Character, CharacterInput } from "../base/api/types";
import { type CastKind, columnsOf } from "./character-columns";
import { createCharacterSaver } from "./character-table-saver";

/** The character commands as the backend answers them, in memory. */
export class FakeCastBackend extends FakeCommands {
  characters: Character[];
  invalidations = 0;
  private nextId = 100;

  constructor(stored: Partial<Character>[] = []) {
    super();
    this.characters = stored.map((fields, i) => makeCharacter(fields.id ?? i + 1, fields));
  }

  upsert = async (input: CharacterInput): Promise<Character> => {
    await this.enter("upsert_character", input.character_name);
    const { id, ...fields } = input;
    const record = makeCharacter(id ?? this.nextId++, { ...fields, quantity: fields.quantity ?? 1 });
    this.characters = [...this.characters.filter((c) => c.id !== record.id), record].sort((a, b) => a.id - b.id);
    return { ...record };
  };

  remove = async (id: number): Promise<void> => {
    await this.enter("delete_character", String(id));
    this.characters = this.characters.filter((c) => c.id !== id);
  };

  names = () => this.characters.map((c) => c.character_name);
}

export interface CastTableSetup {
  kind?: CastKind;
  rows: string[][];
  ids?: (number | null)[];
  autoSave?: boolean;
  restoredRows?: RestoredRow[];
}

export function castTable(backend: FakeCastBackend, setup: CastTableSetup) {
  const kind = setup.kind ?? "principals";
  const store = createGridRowStore({
    numCols: columnsOf(kind).length,
    minRows: 0,
    initialTextRows: setup.rows,
    initialRecordIds: setup.ids,
  });
  const queue = createSaveQueue();
  const saver = createCharacterSaver({
    kind,
    store,
    queue,
    autoSave: setup.autoSave ?? true,
    upsert: backend.upsert,
    remove: backend.remove,
    invalidate: async () => void backend.invalidations++,
    cachedRecord: (id) => backend.characters.find((c) => c.id === id),
    onErrorsChange: () => {},
  });
  saver.restore(setup.restoredRows ?? []);
  const type = typing(store);
  const errors = errorKinds(saver);
  return { store, queue, saver, type, errors };
}
