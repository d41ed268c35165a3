import { describe, expect, it } from "vitest";
import { createGridRowStore } from "../grid/grid-rows";
import { createSaveQueue } from "../grid/save-queue";
import type { ResolvedSceneLocation, Scene, SceneInput, StoryDay } from "../shell/api/types";
import { COL } from "./scene-table-columns";
import { createSceneSaver, type SceneSaveCalls, type StaleRead } from "./scene-table-saver";
import { makeScene } from "./test-scenes";
import { layOverUnsavedRows } from "./unsaved-scene-rows";

/**
 * The scene commands as the backend answers them, in memory: positions as
 * insert_scene_after gives them, update_scene replacing every editable field,
 * locations found or created by name. Any command can be held or made to fail.
 */
class FakeBackend implements SceneSaveCalls {
  scenes: Scene[] = [];
  days: StoryDay[] = [];
  locations: { id: number; name: string; details: { id: number; name: string }[] }[] = [];
  memberships = new Set<string>();
  log: string[] = [];
  private nextId = 1000;
  private holds = new Map<string, Promise<void>>();
  private failures = new Map<string, string>();

  constructor(scenes: Partial<Scene>[] = [], days: StoryDay[] = []) {
    this.scenes = scenes.map((fields, i) => makeScene(fields.id ?? i + 1, { position: (i + 1) * 10, ...fields }));
    this.days = days;
  }

  /** The next call of `command` waits until the returned function is called. */
  hold(command: string): () => void {
    let release!: () => void;
    this.holds.set(command, new Promise<void>((resolve) => (release = resolve)));
    return release;
  }
  failNext(command: string, message: string) {
    this.failures.set(command, message);
  }
  private async enter(command: string, detail = "") {
    this.log.push(detail ? `${command} ${detail}` : command);
    const held = this.holds.get(command);
    if (held) {
      this.holds.delete(command);
      await held;
    }
    const failure = this.failures.get(command);
    if (failure !== undefined) {
      this.failures.delete(command);
      throw failure;
    }
  }
  ordered = () => [...this.scenes].sort((a, b) => a.position - b.position);
  scene = (id: number) => this.scenes.find((s) => s.id === id)!;
  characters = (sceneId: number) =>
    [...this.memberships].filter((m) => m.startsWith(`${sceneId}:`)).map((m) => Number(m.split(":")[1])).sort();

  async insertSceneAfter(afterId: number | null) {
    await this.enter("insert_scene_after", String(afterId));
    const anchor = afterId === null ? Math.max(0, ...this.scenes.map((s) => s.position)) : this.scene(afterId).position;
    for (const s of this.scenes) if (s.position > anchor) s.position += 2;
    const scene = makeScene(this.nextId++, { scene_number: "", position: anchor + 1 });
    this.scenes.push(scene);
    return { ...scene };
  }
  async getScene(id: number) {
    await this.enter("get_scene", String(id));
    return { ...this.scene(id) };
  }
  async updateScene(input: SceneInput) {
    await this.enter("update_scene", String(input.id));
    const scene = this.scene(input.id);
    const { id: _, position: __, ...fields } = input;
    const cleared = Object.fromEntries(
      Object.keys(scene)
        .filter((key) => !["id", "position", "created_at", "scene_number"].includes(key))
        .map((key) => [key, null]),
    );
    Object.assign(scene, cleared, fields);
    return { ...scene };
  }
  async deleteScene(id: number) {
    await this.enter("delete_scene", String(id));
    this.scenes = this.scenes.filter((s) => s.id !== id);
  }
  async listScenes() {
    await this.enter("list_scenes");
    return this.ordered().map((s) => ({ ...s }));
  }
  async reorderScenes(ids: number[]) {
    await this.enter("reorder_scenes");
    ids.forEach((id, i) => (this.scene(id).position = (i + 1) * 10));
  }
  async listStoryDays() {
    await this.enter("list_story_days");
    return [...this.days];
  }
  async upsertStoryDay(input: { day_number: number; title?: string | null }) {
    await this.enter("upsert_story_day", String(input.day_number));
    const day = { id: this.nextId++, day_number: input.day_number, title: null, date: null, notes: null };
    this.days.push(day);
    return day;
  }
  async resolveSceneLocation(name: string, detailName: string | null): Promise<ResolvedSceneLocation> {
    await this.enter("resolve_scene_location", `${name}/${detailName}`);
    let location = this.locations.find((l) => l.name.toLowerCase() === name.toLowerCase());
    if (!location) this.locations.push((location = { id: this.nextId++, name, details: [] }));
    if (detailName === null) return { location_id: location.id, location_detail_id: null };
    let detail = location.details.find((d) => d.name.toLowerCase() === detailName.toLowerCase());
    if (!detail) location.details.push((detail = { id: this.nextId++, name: detailName }));
    return { location_id: location.id, location_detail_id: detail.id };
  }
  async assignCharacterToScene(sceneId: number, characterId: number) {
    await this.enter("assign_character_to_scene", `${sceneId}:${characterId}`);
    this.memberships.add(`${sceneId}:${characterId}`);
  }
  async removeCharacterFromScene(sceneId: number, characterId: number) {
    await this.enter("remove_character_from_scene", `${sceneId}:${characterId}`);
    this.memberships.delete(`${sceneId}:${characterId}`);
  }
}

const day = (id: number, day_number: number): StoryDay => ({ id, day_number, title: null, date: null, notes: null });

/** A row of ten cells from the cells that matter. */
function cells(fields: Partial<Record<"ep" | "num" | "title" | "mood" | "loc" | "detail" | "synopsis" | "day", string>>) {
  const row = Array<string>(10).fill("");
  row[COL.episode] = fields.ep ?? "";
  row[COL.sceneNum] = fields.num ?? "";
  row[COL.title] = fields.title ?? "";
  row[COL.shorthand] = fields.mood ?? "";
  row[COL.location] = fields.loc ?? "";
  row[COL.locDetail] = fields.detail ?? "";
  row[COL.synopsis] = fields.synopsis ?? "";
  row[COL.storyDay] = fields.day ?? "";
  return row;
}

interface TableSetup {
  rows: string[][];
  ids?: (number | null)[];
  charIds?: number[][];
  storyDays?: StoryDay[];
  charMap?: [number, number[]][];
  restoredRows?: { row: number; storedText: readonly string[] | null }[];
}

function table(backend: FakeBackend, setup: TableSetup) {
  const store = createGridRowStore({
    numCols: 10,
    minRows: 0,
    initialTextRows: setup.rows,
    initialRecordIds: setup.ids,
    initialCharIdRows: setup.charIds,
  });
  const queue = createSaveQueue();
  const stale: { reads: StaleRead[]; refetch: boolean }[] = [];
  const saver = createSceneSaver({
    store,
    queue,
    calls: backend,
    storyDays: setup.storyDays ?? [],
    existingCharMap: new Map(setup.charMap ?? []),
    markStale: async (reads, refetch) => void stale.push({ reads, refetch }),
    onErrorsChange: () => {},
    restoredRows: setup.restoredRows,
  });
  /** Types into a cell as the grid commits it: the cell is set and the row marked dirty. */
  const type = (row: number, col: number, value: string) => {
    store.updateRow(row, (c) => (c[col] = value));
    store.markDirty(row);
  };
  const errors = () =>
    saver.errorLines().map(({ row, error }) => [row, error.kind === "problem" ? error.problem.kind : String(error.error)]);
  return { store, queue, saver, stale, type, errors };
}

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
    t.type(0, COL.synopsis, "The ferry leaves.");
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
    t.type(2, COL.sceneNum, "2A");
    t.type(2, COL.location, "Studio");
    await t.saver.saveRow(2);
    expect(backend.ordered().map((s) => s.scene_number)).toEqual(["1", "2", "2A", "3"]);
    expect(t.store.getRecordId(2)).toBe(backend.ordered()[2].id);
    expect(backend.log.map((call) => call.split(" ")[0])).toEqual(["resolve_scene_location", "insert_scene_after", "update_scene"]);
    expect(backend.log[1]).toBe("insert_scene_after 2");
  });

  it("a new row above every saved row goes before the first scene", async () => {
    const backend = new FakeBackend([{ id: 1 }, { id: 2 }]);
    const t = table(backend, { rows: [cells({}), cells({ num: "1" }), cells({ num: "2" })], ids: [null, 1, 2] });
    t.type(0, COL.sceneNum, "0");
    await t.saver.saveRow(0);
    expect(backend.ordered().map((s) => s.scene_number)).toEqual(["0", "1", "2"]);
  });

  it("the new scene's id follows its row when a row above goes while the save runs", async () => {
    const backend = new FakeBackend([]);
    const t = table(backend, { rows: [cells({}), cells({}), cells({})] });
    t.type(2, COL.sceneNum, "9");
    const release = backend.hold("insert_scene_after");
    const saving = t.saver.saveRow(2);
    t.saver.requestDelete(0); // an unsaved row goes at once
    release();
    await saving;
    expect(t.store.getRecordIds()).toEqual([null, backend.scenes[0].id]);
    expect(backend.scenes[0].scene_number).toBe("9");
  });

  it("a row deleted while its first save runs takes its new scene with it", async () => {
    const backend = new FakeBackend([]);
    const t = table(backend, { rows: [cells({}), cells({})] });
    t.type(0, COL.sceneNum, "9");
    const release = backend.hold("insert_scene_after");
    const saving = t.saver.saveRow(0);
    expect(t.saver.requestDelete(0)).toBeNull();
    release();
    await saving;
    expect(backend.scenes).toEqual([]);
  });

  it("an edit made while a save waits is saved by that save; a later one by a further save", async () => {
    const backend = new FakeBackend([{ id: 1, scene_number: "4" }]);
    const t = table(backend, { rows: [cells({ num: "4" })], ids: [1] });
    const release = backend.hold("get_scene");
    t.type(0, COL.title, "First");
    const first = t.saver.saveRow(0);
    await Promise.resolve();
    t.type(0, COL.title, "Second"); // while the first save runs
    release();
    await first;
    expect(t.store.isDirty(0)).toBe(true);
    await t.saver.saveRow(0);
    expect(backend.scene(1).title).toBe("Second");
    expect(t.store.isDirty(0)).toBe(false);
  });

  it("a saved row whose scene number is blanked shows its error, stays dirty and is not written until it has one", async () => {
    const backend = new FakeBackend([{ id: 1, scene_number: "4" }]);
    const t = table(backend, { rows: [cells({ num: "4" })], ids: [1] });
    t.type(0, COL.sceneNum, " ");
    t.type(0, COL.title, "Kept back");
    await t.saver.saveRow(0);
    await t.saver.flushDirtyRows();
    expect(backend.log).toEqual([]);
    expect(t.errors()).toEqual([[0, "blank-number"]]);
    expect(t.store.isDirty(0)).toBe(true);

    t.type(0, COL.sceneNum, "4B");
    await t.saver.saveRow(0);
    expect(backend.scene(1)).toMatchObject({ scene_number: "4B", title: "Kept back" });
    expect(t.errors()).toEqual([]);
  });

  it.each([
    ["an invalid shorthand", COL.shorthand, "INT", "shorthand"],
    ["an invalid story day", COL.storyDay, "0", "story-day"],
  ])("%s is refused with its row's error; the corrected row saves", async (_, col, bad, kind) => {
    const backend = new FakeBackend([]);
    const t = table(backend, { rows: [cells({}), cells({})] });
    t.type(1, COL.sceneNum, "5");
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
    t.type(0, COL.sceneNum, "1");
    t.type(0, COL.storyDay, "7");
    t.type(1, COL.sceneNum, "2");
    t.type(1, COL.storyDay, "8");
    t.saver.saveRows([0, 1]);
    t.type(1, COL.storyDay, "8"); // a second row with the new number 8
    await t.queue.idle();
    expect(backend.days.map((d) => d.day_number)).toEqual([7, 8]);
    expect(backend.ordered().map((s) => s.story_day_id)).toEqual([50, backend.days[1].id]);
    expect(t.stale.at(-1)).toEqual({ reads: ["storyDays"], refetch: true });
  });

  it("a failed update keeps the new scene's id, so the next save updates it instead of inserting again", async () => {
    const backend = new FakeBackend([]);
    const t = table(backend, { rows: [cells({})] });
    t.type(0, COL.sceneNum, "1");
    backend.failNext("update_scene", "Database error: disk I/O error");
    await t.saver.saveRow(0);
    expect(t.errors()).toEqual([[0, "Database error: disk I/O error"]]);
    expect(t.store.isDirty(0)).toBe(true);
    await t.saver.saveRow(0);
    expect(backend.log.filter((call) => call.startsWith("insert"))).toHaveLength(1);
    expect(backend.scenes[0].scene_number).toBe("1");
    expect(t.errors()).toEqual([]);
  });
});

describe("rows a table could not save before it went", () => {
  it("are laid over the next table's fresh rows, still unsaved with their problems, and saved once mended", async () => {
    const backend = new FakeBackend([{ id: 1, scene_number: "1" }, { id: 2, scene_number: "2" }]);
    const first = table(backend, { rows: [cells({ num: "1" }), cells({ num: "2" }), cells({}), cells({})], ids: [1, 2] });
    first.type(0, COL.title, "Ferry at dusk");
    first.type(0, COL.shorthand, "en");
    first.type(2, COL.title, "No number yet");
    await first.saver.flushDirtyRows();
    const unsaved = first.saver.unsavedRows();
    expect(backend.log).toEqual([]);

    // Written elsewhere while no table was there.
    backend.scene(1).synopsis = "Set in the form";
    const fresh = layOverUnsavedRows(
      {
        textRows: [cells({ num: "1", synopsis: "Set in the form" }), cells({ num: "2" }), cells({})],
        charIdRows: [[], [], []],
        sceneIds: [1, 2, null],
      },
      unsaved,
    );
    const next = table(backend, { rows: fresh.textRows.map((c) => [...c]), ids: [...fresh.sceneIds], restoredRows: fresh.restored });
    expect(next.errors()).toEqual([[0, "shorthand"]]);
    expect(next.store.getTextRows()[2][COL.title]).toBe("No number yet");
    expect(next.store.getDirtyRows()).toEqual([0, 2]);

    next.type(0, COL.shorthand, "I/T");
    await next.saver.saveRow(0);
    expect(backend.scene(1)).toMatchObject({
      title: "Ferry at dusk",
      int_ext: "INT",
      time_of_day: "DAY",
      synopsis: "Set in the form",
    });
    expect(next.errors()).toEqual([]);
    next.type(2, COL.sceneNum, "3");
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
    t.type(0, COL.synopsis, "The ferry leaves.");
    await leave(t, 0);
    expect(backend.log).toEqual(["get_scene 1", "update_scene 1"]);
    expect(backend.scene(1)).toMatchObject({ synopsis: "The ferry leaves.", notes: "Rain machine" });
  });

  it("waits for a write of the scene under way, so a second save never writes back what the first replaced", async () => {
    const backend = new FakeBackend([{ id: 1, scene_number: "4" }]);
    const t = table(backend, { rows: [cells({ num: "4" })], ids: [1] });
    t.type(0, COL.synopsis, "First");
    const release = backend.hold("update_scene");
    const first = leave(t, 0);
    await flush();
    t.saver.readRowAhead(0); // the focus comes back while the first save runs
    expect(backend.log).toEqual(["get_scene 1", "update_scene 1"]);
    release();
    await first;
    expect(backend.log).toEqual(["get_scene 1", "update_scene 1", "get_scene 1"]);
    t.type(0, COL.title, "Second");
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
    t.type(0, COL.synopsis, "Later");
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
    t.type(0, COL.synopsis, "Again");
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
    t.type(0, COL.sceneNum, "1");
    await t.saver.saveRow(0);
    expect(backend.characters(backend.scenes[0].id)).toEqual([10, 11]);
    expect(t.stale.at(-1)).toEqual({ reads: ["projectOverview"], refetch: true });
  });
});

describe("deleting a saved scene", () => {
  it("asks first; the row goes once the scene is deleted", async () => {
    const backend = new FakeBackend([{ id: 1 }, { id: 2 }]);
    const t = table(backend, { rows: [cells({ num: "1" }), cells({ num: " 2 " })], ids: [1, 2] });
    const pending = t.saver.requestDelete(1)!;
    expect(pending).toMatchObject({ sceneId: 2, name: "2" });
    expect(t.store.getTextRows()).toHaveLength(2);
    expect(await t.saver.confirmDelete(pending)).toBe(true);
    expect(backend.scenes.map((s) => s.id)).toEqual([1]);
    expect(t.store.getRecordIds()).toEqual([1]);
  });

  it("a failed deletion keeps the row and shows why", async () => {
    const backend = new FakeBackend([{ id: 1 }]);
    const t = table(backend, { rows: [cells({ num: "1" })], ids: [1] });
    backend.failNext("delete_scene", "No project open");
    expect(await t.saver.confirmDelete(t.saver.requestDelete(0)!)).toBe(false);
    expect(t.store.getRecordIds()).toEqual([1]);
    expect(t.errors()).toEqual([[0, "No project open"]]);
  });
});

describe("saving the whole table", () => {
  it("lists every problem at once, shorthand lines before story-day lines, and writes nothing", async () => {
    const backend = new FakeBackend([]);
    const t = table(backend, {
      rows: [cells({ num: "1", day: "0" }), cells({ num: "2", mood: "Q" }), cells({ mood: "Q", day: "x" }), cells({ num: "4", mood: "Z", day: "01" })],
    });
    expect(await t.saver.handleSave()).toBe(false);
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
    expect(await t.saver.handleSave()).toBe(true);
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

  it("a failure ends the save with one line; saved rows keep their scenes, so a second try inserts no twin", async () => {
    const backend = new FakeBackend([]);
    const t = table(backend, { rows: [cells({ num: "1" }), cells({ num: "2" })] });
    const updates = { count: 0 };
    const update = backend.updateScene.bind(backend);
    backend.updateScene = async (input) => {
      if (++updates.count === 2) throw "Database error: disk full";
      return update(input);
    };
    expect(await t.saver.handleSave()).toBe(false);
    expect(t.errors()).toEqual([[null, "Database error: disk full"]]);
    expect(await t.saver.handleSave()).toBe(true);
    expect(backend.ordered().map((s) => s.scene_number)).toEqual(["1", "2"]);
    expect(t.errors()).toEqual([]);
  });
});
