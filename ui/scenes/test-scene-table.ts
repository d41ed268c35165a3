// The scene table's saving as tests drive it: the scene commands answered in
// memory, rows of ten cells from the cells that matter, and a table over a
// row store with its saver. Used by this folder's tests and by the tests that
// run the shared saving cases over both bulk tables.

import { createGridRowStore } from "../grid/grid-rows";
import { createSaveQueue } from "../grid/save-queue";
import { errorKinds, FakeCommands, typing } from "../grid/test-table";
import type { RestoredRow } from "../grid/unsaved-rows";
import { queryKeys } from "../base/api/query-keys";
import type { NewScene, ResolvedSceneLocation, Scene, SceneInput, StoryDay } from "../base/api/types";
import { tableWriteTable } from "../base/api/write-hooks";
import { sceneCol } from "./scene-table-columns";
import { createSceneSaver, type SceneSaveCalls, type SceneWrite } from "./scene-table-saver";
import { makeScene } from "./test-scenes";

/**
 * The scene commands as the backend answers them, in memory: positions as
 * insert_scene_after gives them, update_scene replacing every editable field,
 * locations found or created by name. Any command can be held or made to fail.
 */
export class FakeBackend extends FakeCommands implements SceneSaveCalls {
  scenes: Scene[] = [];
  days: StoryDay[] = [];
  locations: { id: number; name: string; details: { id: number; name: string }[] }[] = [];
  memberships = new Set<string>();
  private nextId = 1000;
  private writeFailure: { error: unknown } | null = null;

  /** The next write of a scene's fields fails: its update, or the insertion of a new scene with them. */
  failNextWrite(error: unknown) {
    this.writeFailure = { error };
  }

  protected override async enter(command: string, detail = "") {
    await super.enter(command, detail);
    if (this.writeFailure && (command === "update_scene" || command === "insert_scene_after")) {
      const { error } = this.writeFailure;
      this.writeFailure = null;
      throw error;
    }
  }

  constructor(scenes: Partial<Scene>[] = [], days: StoryDay[] = []) {
    super();
    this.scenes = scenes.map((fields, i) => makeScene(fields.id ?? i + 1, { position: (i + 1) * 10, ...fields }));
    this.days = days;
  }
  ordered = () => [...this.scenes].sort((a, b) => a.position - b.position);
  scene = (id: number) => this.scenes.find((s) => s.id === id)!;
  characters = (sceneId: number) =>
    [...this.memberships].filter((m) => m.startsWith(`${sceneId}:`)).map((m) => Number(m.split(":")[1])).sort();

  async insertSceneAfter(afterId: number | null, fields: NewScene = {}) {
    await this.enter("insert_scene_after", String(afterId));
    const anchor = afterId === null ? Math.max(0, ...this.scenes.map((s) => s.position)) : this.scene(afterId).position;
    for (const s of this.scenes) if (s.position > anchor) s.position += 2;
    const scene = makeScene(this.nextId++, { scene_number: "", position: anchor + 1, ...fields.input });
    this.scenes.push(scene);
    for (const characterId of fields.characterIds ?? []) this.memberships.add(`${scene.id}:${characterId}`);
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

export const day = (id: number, day_number: number): StoryDay => ({ id, day_number, title: null, date: null, notes: null });

/** A row of ten cells from the cells that matter. */
export function cells(fields: Partial<Record<"ep" | "num" | "title" | "mood" | "loc" | "detail" | "synopsis" | "day", string>>) {
  const row = Array<string>(10).fill("");
  row[sceneCol.episode] = fields.ep ?? "";
  row[sceneCol.sceneNum] = fields.num ?? "";
  row[sceneCol.title] = fields.title ?? "";
  row[sceneCol.shorthand] = fields.mood ?? "";
  row[sceneCol.location] = fields.loc ?? "";
  row[sceneCol.locDetail] = fields.detail ?? "";
  row[sceneCol.synopsis] = fields.synopsis ?? "";
  row[sceneCol.storyDay] = fields.day ?? "";
  return row;
}

export interface TableSetup {
  rows: string[][];
  ids?: (number | null)[];
  charIds?: number[][];
  storyDays?: StoryDay[];
  charMap?: [number, number[]][];
  restoredRows?: RestoredRow[];
}

const readNames = (writes: SceneWrite[]) =>
  writes.flatMap((write) =>
    tableWriteTable[write].map((key) => Object.entries(queryKeys).find(([, named]) => named === key)![0]),
  );

export function table(backend: FakeBackend, setup: TableSetup) {
  const store = createGridRowStore({
    numCols: 10,
    minRows: 0,
    initialTextRows: setup.rows,
    initialRecordIds: setup.ids,
    initialCharIdRows: setup.charIds,
  });
  const queue = createSaveQueue();
  // What is marked stale, by the names of the reads, as the table of table writes has them.
  const stale: { reads: string[]; refetch: boolean }[] = [];
  const saver = createSceneSaver({
    store,
    queue,
    calls: backend,
    storyDays: setup.storyDays ?? [],
    existingCharMap: new Map(setup.charMap ?? []),
    markStale: async (writes, refetch) => void stale.push({ reads: readNames(writes), refetch }),
    onErrorsChange: () => {},
  });
  saver.restore(setup.restoredRows ?? []);
  const type = typing(store);
  const errors = errorKinds(saver);
  return { store, queue, saver, stale, type, errors };
}

