import { describe, expect, it } from "vitest";
import { layOverUnsavedRows } from "../grid/unsaved-rows";
import { sceneCol } from "./scene-table-columns";
import { cells, day, FakeBackend, table } from "./test-scene-table";

describe("saving a row", () => {
  it("a stored scene keeps what the table does not show or cannot express", async () => {
    const backend = new FakeBackend(
      [{ id: 1, scene_number: "4", int_ext: "INT", time_of_day: null, weather: "RAIN", story_day_id: 72, page_count: "2" }],
      [day(71, 7), day(72, 7)],
    );
    const t = table(backend, {
      rows: [cells({ num: "4", mood: "INT", day: "7" })],
      ids: [1],
      storyDays: backend.days,
    });
    t.type(0, sceneCol.synopsis, "The ferry leaves.");
    await t.saver.saveRow(0);

    expect(backend.scene(1)).toMatchObject({
      synopsis: "The ferry leaves.",
      int_ext: "INT",
      time_of_day: null,
      weather: "RAIN",
      page_count: "2",
      // two days share the number 7: the scene stays on the one it was on
      story_day_id: 72,
    });
    expect(t.errors()).toEqual([]);
    expect(t.store.isDirty(0)).toBe(false);
    expect(t.stale).toEqual([{ reads: ["scenes"], refetch: false }]);
  });

  it("a row only visited is saved again without changing anything", async () => {
    const backend = new FakeBackend([{ id: 1, scene_number: "4", title: "Ferry" }]);
    const t = table(backend, { rows: [cells({ num: "4", title: "Ferry" })], ids: [1] });
    t.store.markDirty(0);
    await t.saver.saveRow(0);
    expect(backend.log).toEqual(["get_scene 1", "update_scene 1"]);
    expect(backend.scene(1).title).toBe("Ferry");
  });

  it("a new row lands directly after the nearest saved row above, between the scenes around it", async () => {
    const backend = new FakeBackend([{ id: 1 }, { id: 2 }, { id: 3 }]);
    const t = table(backend, {
      rows: [cells({ num: "1" }), cells({ num: "2" }), cells({}), cells({ num: "3" })],
      ids: [1, 2, null, 3],
    });
    t.type(2, sceneCol.sceneNum, "2A");
    t.type(2, sceneCol.location, "Studio");
    await t.saver.saveRow(2);
    expect(backend.ordered().map((s) => s.scene_number)).toEqual(["1", "2", "2A", "3"]);
    expect(t.store.getRecordId(2)).toBe(backend.ordered()[2].id);
    // The scene is made with its fields by one command: no empty scene waits for a second one.
    expect(backend.log.map((call) => call.split(" ")[0])).toEqual(["resolve_scene_location", "insert_scene_after"]);
    expect(backend.log[1]).toBe("insert_scene_after 2");
    expect(backend.ordered()[2].location_id).toBe(backend.locations[0].id);
  });

  it("a new row above every saved row goes before the first scene", async () => {
    const backend = new FakeBackend([{ id: 1 }, { id: 2 }]);
    const t = table(backend, { rows: [cells({}), cells({ num: "1" }), cells({ num: "2" })], ids: [null, 1, 2] });
    t.type(0, sceneCol.sceneNum, "0");
    await t.saver.saveRow(0);
    expect(backend.ordered().map((s) => s.scene_number)).toEqual(["0", "1", "2"]);
  });

  it("a saved row whose scene number is blanked shows its error, stays dirty and is not written until it has one", async () => {
    const backend = new FakeBackend([{ id: 1, scene_number: "4" }]);
    const t = table(backend, { rows: [cells({ num: "4" })], ids: [1] });
    t.type(0, sceneCol.sceneNum, " ");
    t.type(0, sceneCol.title, "Kept back");
    await t.saver.saveRow(0);
    await t.saver.flushDirtyRows();
    expect(backend.log).toEqual([]);
    expect(t.errors()).toEqual([[0, "blank-number"]]);
    expect(t.store.isDirty(0)).toBe(true);

    t.type(0, sceneCol.sceneNum, "4B");
    await t.saver.saveRow(0);
    expect(backend.scene(1)).toMatchObject({ scene_number: "4B", title: "Kept back" });
    expect(t.errors()).toEqual([]);
  });

  it.each([
    ["an invalid shorthand", sceneCol.shorthand, "INT", "shorthand"],
    ["an invalid story day", sceneCol.storyDay, "0", "story-day"],
  ])("%s is refused with its row's error; the corrected row saves", async (_, col, bad, kind) => {
    const backend = new FakeBackend([]);
    const t = table(backend, { rows: [cells({}), cells({})] });
    t.type(1, sceneCol.sceneNum, "5");
    t.type(1, col, bad);
    await t.saver.saveRow(1);
    expect(backend.log).toEqual([]);
    expect(t.errors()).toEqual([[1, kind]]);
    t.type(1, col, "");
    await t.saver.saveRow(1);
    expect(backend.scenes.map((s) => s.scene_number)).toEqual(["5"]);
    expect(t.errors()).toEqual([]);
  });

  it("a new story day is made once, after reading the days again", async () => {
    const backend = new FakeBackend([], []);
    const t = table(backend, { rows: [cells({}), cells({})] });
    // another screen made day 7 after the table was built
    backend.days.push(day(50, 7));
    t.type(0, sceneCol.sceneNum, "1");
    t.type(0, sceneCol.storyDay, "7");
    t.type(1, sceneCol.sceneNum, "2");
    t.type(1, sceneCol.storyDay, "8");
    t.saver.saveRows([0, 1]);
    t.type(1, sceneCol.storyDay, "8"); // a second row with the new number 8
    await t.queue.idle();
    expect(backend.days.map((d) => d.day_number)).toEqual([7, 8]);
    expect(backend.ordered().map((s) => s.story_day_id)).toEqual([50, backend.days[1].id]);
    expect(t.stale.at(-1)).toEqual({ reads: ["storyDays"], refetch: true });
  });

  it("a new row whose insertion fails leaves no scene and no id; the next save makes it once, whole", async () => {
    const backend = new FakeBackend([]);
    const t = table(backend, { rows: [cells({})] });
    t.type(0, sceneCol.sceneNum, "1");
    t.type(0, sceneCol.title, "Ferry");
    backend.failNext("insert_scene_after", "Database error: disk I/O error");
    await t.saver.saveRow(0);
    expect(t.errors()).toEqual([[0, "Database error: disk I/O error"]]);
    expect(t.store.isDirty(0)).toBe(true);
    expect(t.store.getRecordId(0)).toBe(null);
    expect(backend.scenes).toEqual([]);
    await t.saver.saveRow(0);
    expect(backend.scenes).toMatchObject([{ scene_number: "1", title: "Ferry" }]);
    expect(backend.log.filter((call) => call.startsWith("update"))).toEqual([]);
    expect(t.errors()).toEqual([]);
  });
});

describe("rows a table could not save before it went", () => {
  it("are laid over the next table's fresh rows, still unsaved with their problems, and saved once mended", async () => {
    const backend = new FakeBackend([{ id: 1, scene_number: "1" }, { id: 2, scene_number: "2" }]);
    const first = table(backend, { rows: [cells({ num: "1" }), cells({ num: "2" }), cells({}), cells({})], ids: [1, 2] });
    first.type(0, sceneCol.title, "Ferry at dusk");
    first.type(0, sceneCol.shorthand, "en");
    first.type(2, sceneCol.title, "No number yet");
    await first.saver.flushDirtyRows();
    const unsaved = first.saver.unsavedRows();
    expect(backend.log).toEqual([]);

    // Written elsewhere while no table was there.
    backend.scene(1).synopsis = "Set in the form";
    const fresh = layOverUnsavedRows(
      {
        textRows: [cells({ num: "1", synopsis: "Set in the form" }), cells({ num: "2" }), cells({})],
        charIdRows: [[], [], []],
        recordIds: [1, 2, null],
      },
      unsaved,
    );
    const next = table(backend, { rows: fresh.textRows.map((c) => [...c]), ids: [...fresh.recordIds], restoredRows: fresh.restored });
    expect(next.errors()).toEqual([[0, "shorthand"]]);
    expect(next.store.getTextRows()[2][sceneCol.title]).toBe("No number yet");
    expect(next.store.getDirtyRows()).toEqual([0, 2]);

    next.type(0, sceneCol.shorthand, "I/T");
    await next.saver.saveRow(0);
    expect(backend.scene(1)).toMatchObject({
      title: "Ferry at dusk",
      int_ext: "INT",
      time_of_day: "DAY",
      synopsis: "Set in the form",
    });
    expect(next.errors()).toEqual([]);
    next.type(2, sceneCol.sceneNum, "3");
    await next.saver.saveRow(2);
    expect(backend.ordered().map((s) => [s.scene_number, s.title])).toEqual([
      ["1", "Ferry at dusk"],
      ["2", null],
      ["3", "No number yet"],
    ]);
    expect(next.saver.unsavedRows()).toEqual([]);
  });
});

describe("the scene read when the focus comes into a row", () => {
  const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
  /** Leaving a row for a place outside the rows, as the table does it. */
  const leave = (t: ReturnType<typeof table>, row: number) => {
    const saved = t.saver.saveRow(row);
    t.saver.readRowAhead(null);
    return saved;
  };

  it("is what the row's save lays its cells over: leaving the row costs only the write", async () => {
    const backend = new FakeBackend([{ id: 1, scene_number: "4", notes: "Rain machine" }]);
    const t = table(backend, { rows: [cells({ num: "4" })], ids: [1] });
    t.saver.readRowAhead(0);
    expect(backend.log).toEqual(["get_scene 1"]);
    t.type(0, sceneCol.synopsis, "The ferry leaves.");
    await leave(t, 0);
    expect(backend.log).toEqual(["get_scene 1", "update_scene 1"]);
    expect(backend.scene(1)).toMatchObject({ synopsis: "The ferry leaves.", notes: "Rain machine" });
  });

  it("waits for a write of the scene under way, so a second save never writes back what the first replaced", async () => {
    const backend = new FakeBackend([{ id: 1, scene_number: "4" }]);
    const t = table(backend, { rows: [cells({ num: "4" })], ids: [1] });
    t.type(0, sceneCol.synopsis, "First");
    const release = backend.hold("update_scene");
    const first = leave(t, 0);
    await flush();
    t.saver.readRowAhead(0); // the focus comes back while the first save runs
    expect(backend.log).toEqual(["get_scene 1", "update_scene 1"]);
    release();
    await first;
    expect(backend.log).toEqual(["get_scene 1", "update_scene 1", "get_scene 1"]);
    t.type(0, sceneCol.title, "Second");
    await leave(t, 0);
    expect(backend.log.slice(3)).toEqual(["update_scene 1"]);
    expect(backend.scene(1)).toMatchObject({ synopsis: "First", title: "Second" });
  });

  it.each([
    ["another task started after it", (t: ReturnType<typeof table>) => {
      t.store.setCharIds(0, [7]);
      void t.saver.persistCharIds(0);
    }],
    ["it was made for another row", (t: ReturnType<typeof table>) => t.saver.readRowAhead(1)],
  ])("is not used when %s: the save reads the scene again", async (_, meanwhile) => {
    const backend = new FakeBackend([
      { id: 1, scene_number: "4" },
      { id: 2, scene_number: "5" },
    ]);
    const t = table(backend, { rows: [cells({ num: "4" }), cells({ num: "5" })], ids: [1, 2] });
    t.saver.readRowAhead(0);
    meanwhile(t);
    t.type(0, sceneCol.synopsis, "Later");
    const mark = backend.log.length;
    await leave(t, 0);
    expect(backend.log.slice(mark).filter((call) => !call.startsWith("assign"))).toEqual(["get_scene 1", "update_scene 1"]);
    expect(backend.scene(1).synopsis).toBe("Later");
  });

  it("a failed read is made again by the save", async () => {
    const backend = new FakeBackend([{ id: 1, scene_number: "4" }]);
    const t = table(backend, { rows: [cells({ num: "4" })], ids: [1] });
    backend.failNext("get_scene", "busy");
    t.saver.readRowAhead(0);
    t.type(0, sceneCol.synopsis, "Again");
    await leave(t, 0);
    expect(backend.log).toEqual(["get_scene 1", "get_scene 1", "update_scene 1"]);
    expect(t.errors()).toEqual([]);
  });
});

describe("a row's characters", () => {
  it("one removed and one added: one remove and one assign call, the overview marked stale", async () => {
    const backend = new FakeBackend([{ id: 1 }]);
    backend.memberships = new Set(["1:10", "1:11"]);
    const t = table(backend, { rows: [cells({ num: "1" })], ids: [1], charIds: [[10, 11]], charMap: [[1, [10, 11]]] });
    t.store.setCharIds(0, [10, 12]);
    await t.saver.persistCharIds(0);
    expect(backend.log).toEqual(["remove_character_from_scene 1:11", "assign_character_to_scene 1:12"]);
    expect(backend.characters(1)).toEqual([10, 12]);
    expect(t.stale).toEqual([{ reads: ["projectOverview"], refetch: true }]);

    backend.log = [];
    await t.saver.persistCharIds(0);
    expect(backend.log).toEqual([]);
    expect(t.stale).toHaveLength(1);
  });

  it("a failed assignment is shown and tried again by the next save", async () => {
    const backend = new FakeBackend([{ id: 1 }]);
    const t = table(backend, { rows: [cells({ num: "1" })], ids: [1] });
    t.store.setCharIds(0, [10]);
    backend.failNext("assign_character_to_scene", "Database error: locked");
    await t.saver.persistCharIds(0);
    expect(t.errors()).toEqual([[0, "Database error: locked"]]);
    await t.saver.persistCharIds(0);
    expect(backend.characters(1)).toEqual([10]);
    expect(t.errors()).toEqual([]);
  });

  it("characters chosen before the row had a scene go in with its first save", async () => {
    const backend = new FakeBackend([]);
    const t = table(backend, { rows: [cells({})] });
    t.store.setCharIds(0, [10, 11]);
    await t.saver.persistCharIds(0);
    expect(backend.log).toEqual([]);
    t.type(0, sceneCol.sceneNum, "1");
    await t.saver.saveRow(0);
    expect(backend.characters(backend.scenes[0].id)).toEqual([10, 11]);
    // In the insertion itself, so the scene is never stored without them.
    expect(backend.log).toEqual(["insert_scene_after null"]);
    expect(t.stale.at(-1)).toEqual({ reads: ["projectOverview"], refetch: true });

    backend.log = [];
    await t.saver.persistCharIds(0);
    expect(backend.log).toEqual([]);
  });
});

describe("saving the whole table", () => {
  it("lists every problem at once, shorthand lines before story-day lines, and writes nothing", async () => {
    const backend = new FakeBackend([]);
    const t = table(backend, {
      rows: [cells({ num: "1", day: "0" }), cells({ num: "2", mood: "Q" }), cells({ mood: "Q", day: "x" }), cells({ num: "4", mood: "Z", day: "01" })],
    });
    expect(await t.saver.saveAll()).toBe(false);
    expect(t.errors()).toEqual([
      [1, "shorthand"],
      [3, "shorthand"],
      [0, "story-day"],
      [3, "story-day"],
    ]);
    expect(backend.log).toEqual([]);
  });

  it("creates the new story days in order, resolves each location once and keeps the row order", async () => {
    const backend = new FakeBackend([]);
    const rows = [
      cells({ num: "1", day: "3", loc: "Studio", detail: "Kitchen" }),
      cells({}),
      cells({ num: "2", day: "1", loc: "Studio", detail: "Kitchen" }),
      cells({ num: "3", day: "3", loc: "Studio" }),
      cells({ num: "4", loc: "Studio", detail: "Kitchen", mood: "I/T" }),
    ];
    const t = table(backend, { rows });
    expect(await t.saver.saveAll()).toBe(true);
    expect(backend.log.filter((call) => !/^(insert|update)/.test(call))).toEqual([
      "list_story_days",
      "upsert_story_day 3",
      "upsert_story_day 1",
      "resolve_scene_location Studio/Kitchen",
      "resolve_scene_location Studio/null",
    ]);
    expect(backend.ordered().map((s) => [s.scene_number, backend.days.find((d) => d.id === s.story_day_id)?.day_number ?? null])).toEqual([
      ["1", 3],
      ["2", 1],
      ["3", 3],
      ["4", null],
    ]);
    expect(backend.ordered()[3]).toMatchObject({ int_ext: "INT", time_of_day: "DAY" });
    expect(t.store.getDirtyRows()).toEqual([]);
  });
});
