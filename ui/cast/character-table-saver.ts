// How a character table writes: the shared saving core of the bulk tables,
// with what is the character table's own. A filled row is one record, written
// whole with one command over the stored record (so the fields without a
// column keep their values); a saved row whose name was cleared, and an extra
// whose type the table does not know, are refused with the row's error
// instead of being sent.

import type { GridRowStore } from "../grid/grid-rows";
import type { SaveQueue } from "../grid/save-queue";
import { createTableSaver, type RowCheck, type SaveErrorLine, type TableWriter } from "../grid/table-saver";
import type { Character, CharacterInput } from "../base/api/types";
import { buildCharacterInput, type CastKind, cellOf, isRowFilled, parseExtraType } from "./character-columns";

export interface CharacterSaverDeps {
  kind: CastKind;
  store: GridRowStore;
  queue: SaveQueue;
  /** With autosave rows save as they are left and deletions delete records. */
  autoSave: boolean;
  upsert(input: CharacterInput): Promise<Character>;
  remove(id: number): Promise<unknown>;
  /** Marks the cached character lists stale and waits for their refetch. */
  invalidate(): Promise<unknown>;
  /** The cached record of an id, for the fields the table has no column for. */
  cachedRecord(id: number): Character | undefined;
  /** Called whenever the error lines change. */
  onErrorsChange(): void;
}

export type CastProblem = { kind: "blank-name" } | { kind: "type" };

export type CastErrorLine = SaveErrorLine<CastProblem>;

/** What saving a character row would do. */
export function checkCastRow(kind: CastKind, cells: readonly string[], saved: boolean): RowCheck<CastProblem> {
  if (!isRowFilled(kind, cells)) return saved ? { kind: "problems", problems: [{ kind: "blank-name" }] } : { kind: "skip" };
  if (kind === "extras" && parseExtraType(cellOf(kind, cells, "type")) === null) {
    return { kind: "problems", problems: [{ kind: "type" }] };
  }
  return { kind: "save" };
}

export type CharacterSaver = ReturnType<typeof createCharacterSaver>;

export function createCharacterSaver(deps: CharacterSaverDeps) {
  const { kind } = deps;
  // Records as this table last wrote them: fresher than the cache while
  // its reading again is put off behind a busy queue.
  const written = new Map<number, Character>();
  const storedRecord = (id: number) => written.get(id) ?? deps.cachedRecord(id);

  const writer: TableWriter<CastProblem, "characterRow"> = {
    check: (cells, _baseline, saved) => checkCastRow(kind, cells, saved),
    nameOf: (cells) => cellOf(kind, cells, "name"),

    async write(row) {
      const { recordId } = row;
      const record = await deps.upsert(
        buildCharacterInput(kind, row.cells, recordId, recordId === null ? undefined : storedRecord(recordId)),
      );
      written.set(record.id, record);
      // One list read after a run of saves: a pasted block of a thousand rows would otherwise read it a thousand times.
      row.owe("characterRow");
      return record.id;
    },

    async deleteRecord(id) {
      await deps.remove(id);
      written.delete(id);
      await deps.invalidate();
    },

    reload: () => deps.invalidate(),
  };

  return createTableSaver({
    store: deps.store,
    queue: deps.queue,
    writer,
    deletesRecords: deps.autoSave,
    onErrorsChange: deps.onErrorsChange,
  });
}
