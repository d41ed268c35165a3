// What both bulk tables promise about saving, as one table of cases run over
// the scene table and the extras table: each subject says how its rows are
// filled, refused and read back, and which commands make and write records.

import { describe, expect, it } from "vitest";
import type { GridRowStore } from "../grid/grid-rows";
import type { SaveQueue } from "../grid/save-queue";
import type { TableSaver } from "../grid/table-saver";
import { layOverUnsavedRows } from "../grid/unsaved-rows";
import { sceneCol } from "../scenes/scene-table-columns";
import { cells, FakeBackend, table as sceneTable } from "../scenes/test-scene-table";
import { characterToRow } from "./character-columns";
import { castTable, FakeCastBackend } from "./test-cast-table";

type Step = "create" | "write" | "delete";

interface Harness {
  store: GridRowStore;
  queue: SaveQueue;
  saver: TableSaver<unknown, string>;
  /** Types a row that saves, named by `label`. */
  fill(row: number, label: string): void;
  /** Types what the table refuses to save into the row, and takes it out again. */
  refuse(row: number): void;
  mend(row: number): void;
  /** The next command that makes a record waits until released. */
  holdCreate(): () => void;
  failNext(step: Step, error: string): void;
  /** The labels of the stored records, in the table's order. */
  stored(): string[];
  /** How many times the lists were read again. */
  reloads(): number;
  /** The error lines: the row and the failure's text, or "refused". */
  errors(): (number | string | null)[][];
  /** The next table of the list, built from what is stored now with this table's unsaved rows laid over. */
  next(): Harness;
}

interface Subject {
  name: string;
  /** A table whose rows are stored records (by label) or empty new rows (null). */
  make(labels: (string | null)[]): Harness;
}

const normalise = (lines: (string | number | null)[][]) =>
  lines.map(([row, what]) => [row, what === "story-day" || what === "type" ? "refused" : what]);

const scenes: Subject = {
  name: "scene",
  make(labels) {
    const backend = new FakeBackend(labels.flatMap((label, i) => (label === null ? [] : [{ id: i + 1, scene_number: label }])));
    const harness = (rows: string[][], ids: (number | null)[], restoredRows = [] as ReturnType<typeof layOverUnsavedRows>["restored"]): Harness => {
      const t = sceneTable(backend, { rows, ids, restoredRows });
      return {
        ...t,
        fill(row, label) {
          t.type(row, sceneCol.sceneNum, label);
          t.type(row, sceneCol.location, "Studio");
        },
        refuse: (row) => t.type(row, sceneCol.storyDay, "0"),
        mend: (row) => t.type(row, sceneCol.storyDay, ""),
        holdCreate: () => backend.hold("insert_scene_after"),
        failNext: (step, error) =>
          step === "write"
            ? backend.failNextWrite(error)
            : backend.failNext(step === "create" ? "insert_scene_after" : "delete_scene", error),
        stored: () => backend.ordered().map((scene) => scene.scene_number),
        reloads: () => t.stale.filter((stale) => stale.refetch).length,
        errors: () => normalise(t.errors()),
        next() {
          const stored = backend.ordered();
          const laid = layOverUnsavedRows(
            {
              textRows: [...stored.map((scene) => cells({ num: scene.scene_number, loc: scene.location_id ? "Studio" : "" })), cells({})],
              charIdRows: [...stored.map(() => []), []],
              recordIds: [...stored.map((scene) => scene.id), null],
            },
            t.saver.unsavedRows(),
          );
          return harness(laid.textRows.map((row) => [...row]), [...laid.recordIds], laid.restored);
        },
      };
    };
    return harness(
      labels.map((label) => cells({ num: label ?? "" })),
      labels.map((label, i) => (label === null ? null : i + 1)),
    );
  },
};

const extras: Subject = {
  name: "extras",
  make(labels) {
    const backend = new FakeCastBackend(
      labels.flatMap((label, i) => (label === null ? [] : [{ id: i + 1, character_name: label, character_type: "extra" as const }])),
    );
    const harness = (rows: string[][], ids: (number | null)[], restoredRows = [] as ReturnType<typeof layOverUnsavedRows>["restored"]): Harness => {
      const t = castTable(backend, { kind: "extras", rows, ids, restoredRows });
      return {
        ...t,
        fill: (row, label) => t.type(row, 1, label),
        refuse: (row) => t.type(row, 3, "Dancer"),
        mend: (row) => t.type(row, 3, ""),
        holdCreate: () => backend.hold("upsert_character"),
        failNext: (step, error) => backend.failNext(step === "delete" ? "delete_character" : "upsert_character", error),
        stored: () => backend.names(),
        reloads: () => backend.invalidations,
        errors: () => normalise(t.errors()),
        next() {
          const laid = layOverUnsavedRows(
            {
              textRows: [...backend.characters.map((c) => characterToRow("extras", c)), ["", "", "", ""]],
              charIdRows: [...backend.characters.map(() => []), []],
              recordIds: [...backend.characters.map((c) => c.id), null],
            },
            t.saver.unsavedRows(),
          );
          return harness(laid.textRows.map((row) => [...row]), [...laid.recordIds], laid.restored);
        },
      };
    };
    return harness(
      labels.map((label) => (label === null ? ["", "", "", ""] : ["", label, "1", "extra"])),
      labels.map((label, i) => (label === null ? null : i + 1)),
    );
  },
};

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));
const texts = (h: Harness, col: number) => h.store.getTextRows().map((row) => row[col] ?? "");
const labelCol = { scene: sceneCol.sceneNum, extras: 1 };

describe.each([scenes, extras])("saving rows of the $name table", (subject) => {
  const label = (h: Harness) => texts(h, labelCol[subject.name as keyof typeof labelCol]);

  it("saves new rows in order, each record attached to its own row, and reads the lists once after the run", async () => {
    const h = subject.make([null, null, null]);
    ["A", "B", "C"].forEach((name, row) => h.fill(row, name));
    h.saver.saveRows([0, 1, 2, 0]);
    await h.queue.idle();
    expect(h.stored()).toEqual(["A", "B", "C"]);
    expect(h.store.getRecordIds().every((id) => id !== null)).toBe(true);
    expect(h.store.getDirtyRows()).toEqual([]);
    expect(h.reloads()).toBe(1);
  });

  it("merges saves of a row that wait; an edit made while a save runs keeps the row for the next save", async () => {
    const h = subject.make([null, null]);
    h.fill(0, "A");
    const release = h.holdCreate();
    void h.saver.saveRow(0);
    h.fill(1, "B");
    void h.saver.saveRow(1);
    h.fill(1, "B2");
    void h.saver.saveRow(1);
    await tick();
    h.fill(0, "A2"); // while the save of row 0 runs
    release();
    await h.queue.idle();
    expect(h.stored()).toEqual(["A", "B2"]);
    expect(h.store.getDirtyRows()).toEqual([0]);

    await h.saver.saveRow(0);
    expect(h.stored()).toEqual(["A2", "B2"]);
    expect(h.store.getDirtyRows()).toEqual([]);
  });

  it("attaches a new record to its own row when a row above goes while the save runs", async () => {
    const h = subject.make([null, null, null]);
    h.fill(2, "C");
    const release = h.holdCreate();
    const saving = h.saver.saveRow(2);
    await tick();
    expect(h.saver.requestDelete(0)).toBeNull(); // never saved: goes at once
    release();
    await saving;
    expect(label(h)).toEqual(["", "C"]);
    expect(h.store.getRecordIds()[0]).toBeNull();
    expect(h.store.getRecordIds()[1]).not.toBeNull();
    expect(h.stored()).toEqual(["C"]);
  });

  it("deletes the record a row's first save was making when the row was deleted meanwhile", async () => {
    const h = subject.make([null, null]);
    h.fill(0, "A");
    const release = h.holdCreate();
    const saving = h.saver.saveRow(0);
    await tick();
    expect(h.saver.requestDelete(0)).toBeNull();
    release();
    await saving;
    await h.queue.idle();
    expect(h.stored()).toEqual([]);
    expect(h.errors()).toEqual([]);
  });

  it("still shows a save that failed after its row was deleted, as a line of no row", async () => {
    const h = subject.make([null, null]);
    h.fill(0, "A");
    h.failNext("create", "Failed to fetch");
    const release = h.holdCreate();
    const saving = h.saver.saveRow(0);
    await tick();
    h.saver.requestDelete(0);
    release();
    await saving;
    expect(h.errors()).toEqual([[null, "Failed to fetch"]]);
  });

  it("keeps a row whose save failed changed, with its error, until that row saves", async () => {
    const h = subject.make([null, null]);
    h.fill(0, "A");
    h.fill(1, "B");
    h.failNext("write", "Database error: disk I/O error");
    h.saver.saveRows([0, 1]);
    await h.queue.idle();
    expect(h.errors()).toEqual([[0, "Database error: disk I/O error"]]);
    expect(h.store.getDirtyRows()).toEqual([0]);
    expect(h.stored()).toContain("B");

    await h.saver.saveRow(0);
    expect(h.errors()).toEqual([]);
    expect(h.stored().filter((name) => name !== "").sort()).toEqual(["A", "B"]);
  });

  it("does not send a refused row, says why, and saves it once mended", async () => {
    const h = subject.make([null]);
    h.fill(0, "A");
    h.refuse(0);
    await h.saver.saveRow(0);
    await h.queue.idle();
    expect(h.stored()).toEqual([]);
    expect(h.errors()).toEqual([[0, "refused"]]);
    h.mend(0);
    await h.saver.saveRow(0);
    expect(h.stored()).toEqual(["A"]);
    expect(h.errors()).toEqual([]);
  });

  it("asks before deleting a saved row, deletes after the row's pending save, and keeps the row when that fails", async () => {
    const h = subject.make(["A"]);
    h.fill(0, "A2");
    void h.saver.saveRow(0);
    const pending = h.saver.requestDelete(0)!;
    expect(pending).toMatchObject({ recordId: 1, name: "A2" });
    h.failNext("delete", "Not found");
    expect(await h.saver.confirmDelete(pending)).toBe(false);
    expect(h.stored()).toEqual(["A2"]);
    expect(label(h)).toEqual(["A2"]);
    expect(h.errors()).toEqual([[0, "Not found"]]);

    expect(await h.saver.confirmDelete(pending)).toBe(true);
    expect(h.stored()).toEqual([]);
    expect(label(h)).toEqual([]);
    expect(h.errors()).toEqual([]);
  });

  it("hands the rows it could not save to the next table with their text and errors, and counts them until they are saved", async () => {
    const h = subject.make(["A", null, null]);
    h.fill(0, "A2");
    h.fill(1, "B");
    h.refuse(1);
    h.failNext("write", "Failed to fetch");
    await h.saver.flushDirtyRows();
    expect(h.saver.unsavedRows()).toHaveLength(2);
    expect(h.saver.pending()).toBe(true);

    const next = h.next();
    expect(label(next).slice(0, 2)).toEqual(["A2", "B"]);
    expect(next.errors()).toEqual([
      [0, "Failed to fetch"],
      [1, "refused"],
    ]);
    expect(next.saver.unsavedRows()).toHaveLength(2);
    next.mend(1);
    await next.saver.flushDirtyRows();
    expect(next.stored()).toEqual(["A2", "B"]);
    expect(next.errors()).toEqual([]);
    expect(next.saver.unsavedRows()).toEqual([]);
    expect(next.saver.pending()).toBe(false);
  });

  it("saving all rows lists every refused row at once and writes nothing; a failure names its row, and a second try makes no twin", async () => {
    const h = subject.make([null, null, null]);
    ["A", "B", "C"].forEach((name, row) => h.fill(row, name));
    h.refuse(1);
    h.refuse(2);
    expect(await h.saver.saveAll()).toBe(false);
    expect(h.errors()).toEqual([
      [1, "refused"],
      [2, "refused"],
    ]);
    expect(h.stored()).toEqual([]);

    h.mend(1);
    h.mend(2);
    h.failNext("write", "disk full");
    expect(await h.saver.saveAll()).toBe(false);
    expect(h.errors()).toEqual([[0, "disk full"]]);
    expect(await h.saver.saveAll()).toBe(true);
    expect(h.stored()).toEqual(["A", "B", "C"]);
    expect(h.errors()).toEqual([]);
  });

  it("saving all rows while a row save runs: a row that became unsaveable while it waited is not saved, and the save says not all was", async () => {
    const h = subject.make([null, null]);
    h.fill(0, "A");
    const release = h.holdCreate();
    void h.saver.saveRow(0);
    await tick();
    h.fill(1, "B");
    const all = h.saver.saveAll();
    h.refuse(1);
    release();
    expect(await all).toBe(false);
    expect(h.errors()).toEqual([[1, "refused"]]);
    expect(h.stored()).toEqual(["A"]);
    expect(h.store.getDirtyRows()).toEqual([1]);
  });

  it.each([
    ["a saved row whose update failed", ["A"], "write", true],
    ["a new row whose first save failed", [null], "create", false],
  ] as const)("deleting %s takes its failure line with it", async (_, labels, step, asks) => {
    const h = subject.make([...labels, "B"]);
    h.fill(0, "A2");
    h.failNext(step, "Database error: disk I/O error");
    await h.saver.saveRow(0);
    expect(h.errors()).toEqual([[0, "Database error: disk I/O error"]]);
    const pending = h.saver.requestDelete(0);
    expect(pending !== null).toBe(asks);
    if (pending) expect(await h.saver.confirmDelete(pending)).toBe(true);
    expect(h.errors()).toEqual([]);
    expect(h.stored()).toEqual(["B"]);
  });
});
