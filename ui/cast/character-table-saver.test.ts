import { describe, expect, it } from "vitest";
import { createGridRowStore } from "../grid/grid-rows";
import { createSaveQueue } from "../grid/save-queue";
import type { Character, CharacterInput } from "../shell/api/types";
import { createCharacterSaver } from "./character-table-saver";

/** A backend whose calls wait until the test answers them, in order. */
function fakeBackend() {
  const calls: { command: string; arg: unknown; answer(result?: unknown): void; fail(error: unknown): void }[] = [];
  let nextId = 100;
  const call = <T>(command: string, arg: unknown) =>
    new Promise<T>((resolve, reject) => {
      calls.push({ command, arg, answer: (result) => resolve(result as T), fail: reject });
    });
  const backend = {
    calls,
    upsert: (input: CharacterInput) => call<Character>("upsert_character", input),
    remove: (id: number) => call<void>("delete_character", id),
    invalidations: 0,
    /** Answers the oldest open call; an upsert gets its input back as the stored record. */
    async answerNext(result?: unknown) {
      await settle();
      const next = calls.find((c) => !("done" in c));
      if (!next) throw new Error("no call is waiting");
      Object.assign(next, { done: true });
      if (result === undefined && next.command === "upsert_character") {
        const input = next.arg as CharacterInput;
        result = { sort_position: 10, notes: null, actor_name: null, quantity: 1, ...input, id: input.id ?? nextId++ };
      }
      next.answer(result);
      await settle();
    },
    async failNext(error: unknown) {
      await settle();
      const next = calls.find((c) => !("done" in c))!;
      Object.assign(next, { done: true });
      next.fail(error);
      await settle();
    },
  };
  return backend;
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function table(rows: string[][], ids: (number | null)[] = rows.map(() => null), autoSave = true) {
  const store = createGridRowStore({ numCols: 3, minRows: 0, initialTextRows: rows, initialRecordIds: ids });
  const queue = createSaveQueue();
  const backend = fakeBackend();
  const saver = createCharacterSaver({
    kind: "principals",
    store,
    queue,
    autoSave,
    upsert: backend.upsert,
    remove: backend.remove,
    invalidate: async () => void backend.invalidations++,
    cachedRecord: () => undefined,
    onErrorsChange: () => {},
  });
  const type = (row: number, col: number, value: string) => {
    store.updateRow(row, (cells) => (cells[col] = value));
    store.markDirty(row);
  };
  return { store, queue, backend, saver, type };
}

const sentNames = (backend: ReturnType<typeof fakeBackend>) =>
  backend.calls.filter((c) => c.command === "upsert_character").map((c) => (c.arg as CharacterInput).character_name);

describe("character table saving", () => {
  it("attaches a new record's id to its own row when a row above is deleted during the save", async () => {
    const { store, backend, saver, type } = table([["1", "Anna", ""], ["2", "", ""], ["3", "", ""]], [7, null, null]);
    type(1, 1, "Ben");
    type(2, 1, "Cleo");
    void saver.saveRow(1);
    void saver.saveRow(2);
    await settle();
    // Ben's save runs, Cleo's waits; Anna's row goes meanwhile
    store.removeRow(0);
    await backend.answerNext(); // Ben → 100
    await backend.answerNext(); // Cleo → 101
    expect(store.getTextRows().map((row) => row[1])).toEqual(["Ben", "Cleo"]);
    expect(store.getRecordIds()).toEqual([100, 101]);
    expect(sentNames(backend)).toEqual(["Ben", "Cleo"]);
    expect(store.getDirtyRows()).toEqual([]);
  });

  it("deletes the record a row's first save was still making when the row was deleted", async () => {
    const { store, backend, saver, type } = table([["", "", ""], ["", "Keep", ""]], [null, 5]);
    type(0, 1, "Typo");
    void saver.saveRow(0);
    await settle();
    expect(saver.requestDelete(0)).toBeNull(); // unsaved: goes at once, without asking
    await backend.answerNext(); // the create answers with id 100
    expect(backend.calls.at(-1)).toMatchObject({ command: "delete_character", arg: 100 });
    await backend.answerNext();
    expect(store.getRecordIds()).toEqual([5]);
  });

  it("merges saves of a waiting row and keeps a row dirty that was edited while its save ran", async () => {
    const { store, backend, saver, type } = table([["", "", ""], ["", "", ""]]);
    type(0, 1, "Anna");
    void saver.saveRow(0);
    type(1, 1, "Ben");
    void saver.saveRow(1);
    type(1, 1, "Benjamin");
    void saver.saveRow(1);
    await settle();
    type(0, 2, "Ann Actor"); // typed while Anna's save runs
    await backend.answerNext();
    await backend.answerNext();
    expect(sentNames(backend)).toEqual(["Anna", "Benjamin"]);
    expect(store.getDirtyRows()).toEqual([0]);

    void saver.saveRow(0);
    await backend.answerNext();
    expect(backend.calls.at(-1)!.arg).toMatchObject({ id: 100, actor_name: "Ann Actor" });
    expect(store.getDirtyRows()).toEqual([]);
  });

  it("shows a failed row's error until that row saves, whatever other rows do", async () => {
    const { store, backend, saver, type } = table([["", "", ""], ["", "", ""]]);
    type(0, 1, "Anna");
    type(1, 1, "Ben");
    saver.saveRows([0, 1]);
    await backend.failNext("Database error: disk I/O error");
    await backend.answerNext();
    expect(saver.errorLines()).toEqual([{ row: 0, error: "Database error: disk I/O error" }]);
    expect(store.getDirtyRows()).toEqual([0]);
    expect(store.getRecordIds()).toEqual([null, 100]);

    void saver.saveRow(0);
    await backend.answerNext();
    expect(saver.errorLines()).toEqual([]);
  });

  it("reads the list once after a run of saves, not once per row", async () => {
    const { backend, saver, type } = table([["", "", ""], ["", "", ""], ["", "", ""]]);
    ["Anna", "Ben", "Cleo"].forEach((name, row) => type(row, 1, name));
    saver.saveRows([2, 0, 1, 2]);
    for (let i = 0; i < 3; i++) await backend.answerNext();
    expect(sentNames(backend)).toEqual(["Cleo", "Anna", "Ben"]);
    expect(backend.invalidations).toBe(1);
  });

  it("deletes a confirmed record after the row's pending save, and keeps the row when that fails", async () => {
    const { store, backend, saver, type } = table([["1", "Anna", ""]], [7]);
    type(0, 1, "Anna B.");
    void saver.saveRow(0);
    const pending = saver.requestDelete(0)!;
    const deleting = saver.confirmDelete(pending);
    await backend.answerNext(); // the update first
    await backend.failNext("Not found");
    await deleting;
    expect(backend.calls.map((c) => c.command)).toEqual(["upsert_character", "delete_character"]);
    expect(store.getTextRows()).toHaveLength(1);
    expect(saver.errorLines()).toEqual([{ row: 0, error: "Not found" }]);

    const again = saver.confirmDelete(pending);
    await backend.answerNext();
    await again;
    expect(store.getTextRows()).toHaveLength(0);
    expect(saver.errorLines()).toEqual([]);
  });

  it("saves every filled row in order, stopping at the first failure, which names its row", async () => {
    const { store, backend, saver } = table([["1", "Anna", ""], ["", "", "no name"], ["3", "Cleo", ""], ["4", "Dan", ""]], undefined, false);
    const result = saver.saveAll();
    await backend.answerNext();
    await backend.failNext("validation_failed");
    expect(await result).toBe(false);
    expect(sentNames(backend)).toEqual(["Anna", "Cleo"]);
    expect(store.getRecordIds()).toEqual([100, null, null, null]);
    expect(saver.errorLines()).toEqual([{ row: 2, error: "validation_failed" }]);
  });

  it("removes a saved row without asking or deleting in a table without autosave", () => {
    const { store, backend, saver } = table([["1", "Anna", ""]], [7], false);
    expect(saver.requestDelete(0)).toBeNull();
    expect(store.getTextRows()).toHaveLength(0);
    expect(backend.calls).toHaveLength(0);
  });
});
