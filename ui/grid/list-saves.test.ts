import { describe, expect, it } from "vitest";
import {
  forgetListLeftovers,
  hasPendingListSaves,
  keepUnsavedRows,
  reportListFailure,
  takeListFailures,
  takeUnsavedRows,
  trackListLeave,
  trackListSaves,
  whenListSettled,
} from "./list-saves";
import { createSaveQueue } from "./save-queue";

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));
const unsaved = (recordId: number) => ({ recordId, cells: new Map([[0, "changed"]]), charIds: null, afterRecordId: null });

describe("saves of a list outliving their table", () => {
  it("a new table of the list waits for the writes a gone table queued as it went", async () => {
    const queue = createSaveQueue();
    const release = trackListSaves("characters:principals", queue);
    const written: string[] = [];
    let finish!: () => void;
    void queue.enqueue("row:1", () => new Promise<void>((resolve) => (finish = resolve)).then(() => void written.push("row 1")));
    release();
    reportListFailure("characters:principals", "Not found");

    expect(hasPendingListSaves("characters:principals")).toBe(true);
    expect(hasPendingListSaves("characters:extras")).toBe(false);
    let settled = false;
    const waited = whenListSettled("characters:principals").then(() => (settled = true));
    await tick();
    expect(settled).toBe(false);
    finish();
    await waited;
    expect(written).toEqual(["row 1"]);
    expect(takeListFailures("characters:principals")).toEqual(["Not found"]);
    expect(takeListFailures("characters:principals")).toEqual([]);
    await tick();
    expect(hasPendingListSaves("characters:principals")).toBe(false);
  });

  it("a new table waits until a gone table has handed over its unsaved rows, and gets them once", async () => {
    let handOver!: () => void;
    const leaving = new Promise<void>((resolve) => (handOver = resolve)).then(() =>
      keepUnsavedRows("scenes", [unsaved(4)]),
    );
    trackListLeave("scenes", leaving);
    expect(hasPendingListSaves("scenes")).toBe(true);

    const next = whenListSettled("scenes").then(() => takeUnsavedRows("scenes"));
    await tick();
    handOver();
    expect(await next).toEqual([unsaved(4)]);
    expect(takeUnsavedRows("scenes")).toEqual([]);
    expect(hasPendingListSaves("scenes")).toBe(false);
  });

  it("the rows of the table that went last replace those kept before; a close forgets all", () => {
    keepUnsavedRows("scenes", [unsaved(1), unsaved(2)]);
    keepUnsavedRows("scenes", [unsaved(2)]);
    expect(takeUnsavedRows("scenes")).toEqual([unsaved(2)]);

    keepUnsavedRows("scenes", [unsaved(3)]);
    keepUnsavedRows("scenes", []);
    expect(takeUnsavedRows("scenes")).toEqual([]);

    keepUnsavedRows("scenes", [unsaved(5)]);
    reportListFailure("scenes", "disk full");
    forgetListLeftovers();
    expect(takeUnsavedRows("scenes")).toEqual([]);
    expect(takeListFailures("scenes")).toEqual([]);
  });

  it("rows kept for the next table count as unsaved until a table takes them or the project closes", async () => {
    const registered = new Set<() => Promise<number | void>>();
    const register = (flush: () => Promise<number | void>) => {
      registered.add(flush);
      return () => void registered.delete(flush);
    };
    const unsavedNow = async () => (await Promise.all([...registered].map((flush) => flush()))).reduce<number>((a, b) => a + (b ?? 0), 0);

    keepUnsavedRows("characters:extras", [unsaved(1), unsaved(2)], register);
    expect(await unsavedNow()).toBe(2);
    keepUnsavedRows("characters:extras", [unsaved(3)], register);
    expect(await unsavedNow()).toBe(1);
    takeUnsavedRows("characters:extras");
    expect(await unsavedNow()).toBe(0);

    keepUnsavedRows("scenes", [unsaved(4)], register);
    forgetListLeftovers();
    expect(await unsavedNow()).toBe(0);
  });
});
