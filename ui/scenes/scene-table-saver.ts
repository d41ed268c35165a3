// How the scene table writes: the shared saving core of the bulk tables, with
// what is the scene table's own. A row becomes a scene through several
// commands: a new scene is inserted right after the nearest saved row above it
// (or before the first scene), story days and locations are found or made by
// number and name, only the cells that differ from the row's last saved text
// are laid over the scene as it is stored now (so the fields the table does
// not show keep their values), and the scene's characters are brought in line
// with the row. The scene of the row the focus is in is read ahead, while the
// user types, so that leaving the row costs one write.

import type { RowKey } from "../grid/grid-rows";
import type { SaveQueue } from "../grid/save-queue";
import { createTableSaver, type RowCheck, type SaveErrorLine, type TableWriter } from "../grid/table-saver";
import type { GridRowStore } from "../grid/grid-rows";
import { sameIds } from "../grid/unsaved-rows";
import type { NewScene, ResolvedSceneLocation, Scene, SceneInput, StoryDay, StoryDayInput } from "../base/api/types";
import type { TableWrite } from "../base/api/write-hooks";
import {
  analyseRow,
  applyRowEdit,
  characterDifference,
  type DayMap,
  dayMapFrom,
  ensureStoryDays,
  type LocationCache,
  newSceneInput,
  type ResolvedEdit,
  resolveLocation,
  type RowEdit,
  type RowProblem,
  shorthandProblem,
  storyDayProblem,
} from "./scene-row-save";
import { sceneCol } from "./scene-table-columns";

export interface SceneSaveCalls {
  insertSceneAfter(afterId: number | null, scene: NewScene): Promise<Scene>;
  getScene(id: number): Promise<Scene>;
  updateScene(input: SceneInput): Promise<Scene>;
  deleteScene(id: number): Promise<unknown>;
  listScenes(): Promise<Scene[]>;
  reorderScenes(ids: number[]): Promise<unknown>;
  listStoryDays(): Promise<StoryDay[]>;
  upsertStoryDay(input: StoryDayInput): Promise<StoryDay>;
  resolveSceneLocation(name: string, detailName: string | null): Promise<ResolvedSceneLocation>;
  assignCharacterToScene(sceneId: number, characterId: number): Promise<unknown>;
  removeCharacterFromScene(sceneId: number, characterId: number): Promise<unknown>;
}

/** The kinds of write the scene table makes; the table of table writes says which reads each makes stale. */
export type SceneWrite = Extract<TableWrite, "sceneRow" | "sceneLocation" | "sceneStoryDay" | "sceneCharacters">;

export interface SceneSaverDeps {
  store: GridRowStore;
  queue: SaveQueue;
  calls: SceneSaveCalls;
  /** The project's story days when the table was made. */
  storyDays: readonly StoryDay[];
  /** Scene id to its character ids as stored when the table was made. */
  existingCharMap: ReadonlyMap<number, readonly number[]>;
  /**
   * Marks what the writes made stale, in turn; with `refetch` the reads in use
   * are read again at once. Resolves when they are.
   */
  markStale(writes: SceneWrite[], refetch: boolean): Promise<unknown>;
  /** Called whenever the error lines change. */
  onErrorsChange(): void;
}

export type SceneErrorLine = SaveErrorLine<RowProblem>;

type Anchor = { after: number | null } | { before: number };

/** Lines of a whole-table check: a missing scene number first, then shorthands, then story days. */
const PROBLEM_RANK: Record<RowProblem["kind"], number> = { "blank-number": 0, shorthand: 1, "story-day": 2 };

/** What saving a scene row would do; every problem of the row, for the whole-table check. */
export function checkSceneRow(cells: readonly string[], baseline: readonly string[], saved: boolean): RowCheck<RowProblem> {
  const analysis = analyseRow(cells, baseline, saved);
  if (analysis.kind === "skip") return { kind: "skip" };
  if (analysis.kind === "edit") return { kind: "save" };
  if (analysis.problem.kind === "blank-number") return { kind: "problems", problems: [analysis.problem] };
  const problems = [shorthandProblem(cells, baseline), storyDayProblem(cells, baseline)];
  return { kind: "problems", problems: problems.filter((problem) => problem !== null) };
}

export type SceneSaver = ReturnType<typeof createSceneSaver>;

export function createSceneSaver(deps: SceneSaverDeps) {
  const { store, calls } = deps;
  const dayMap: DayMap = dayMapFrom(deps.storyDays);
  const charMap = new Map<number, readonly number[]>(deps.existingCharMap);
  // Locations resolved during one whole-table save.
  let wholeTableCache: LocationCache | null = null;

  // The scene of the row the focus is in, read while nothing is written: the
  // row's save as the user leaves it lays its cells over this read instead of
  // reading the scene again, as long as no other task started after the read.
  let wantedScene: number | null = null;
  let ahead: { sceneId: number; read: Promise<Scene>; started: number } | null = null;
  const readAhead = () => {
    if (wantedScene === null || core.busy()) return;
    if (ahead?.sceneId === wantedScene && ahead.started === core.tasksStarted()) return;
    const read = calls.getScene(wantedScene);
    // A failed read is read again by the save.
    read.catch(() => undefined);
    ahead = { sceneId: wantedScene, read, started: core.tasksStarted() };
  };
  /** The scene as stored now: the read made ahead when only this task started after it. */
  const currentScene = (sceneId: number, useAhead: boolean): Promise<Scene> => {
    const made = ahead;
    ahead = null;
    if (useAhead && made?.sceneId === sceneId && made.started === core.tasksStarted() - 1) {
      return made.read.catch(() => calls.getScene(sceneId));
    }
    return calls.getScene(sceneId);
  };

  /** The scene a new row goes after: the nearest saved row above; before the nearest below when none is above. */
  const anchorOf = (row: number): Anchor => {
    const ids = store.getRecordIds();
    for (let r = row - 1; r >= 0; r--) if (ids[r] !== null) return { after: ids[r] };
    for (let r = row + 1; r < ids.length; r++) if (ids[r] !== null) return { before: ids[r]! };
    return { after: null };
  };

  const insertAt = async (anchor: Anchor, fields: NewScene): Promise<Scene> => {
    if ("after" in anchor) return calls.insertSceneAfter(anchor.after, fields);
    // Nothing inserts before the first scene: append, then move it there.
    const scene = await calls.insertSceneAfter(null, fields);
    const order = (await calls.listScenes()).map((s) => s.id).filter((id) => id !== scene.id);
    const at = order.indexOf(anchor.before);
    order.splice(at < 0 ? order.length : at, 0, scene.id);
    await calls.reorderScenes(order);
    return scene;
  };

  /**
   * Brings a scene's characters in line with `wanted`: removals first, then
   * assignments, all issued at once. On a failure the remembered list goes
   * back, so the next save tries the same difference again.
   */
  const syncCharacters = async (sceneId: number, wanted: readonly number[]) => {
    const stored = charMap.get(sceneId) ?? [];
    const { remove, assign } = characterDifference(stored, wanted);
    charMap.set(sceneId, [...wanted]);
    if (remove.length === 0 && assign.length === 0) return;
    const results = await Promise.allSettled([
      ...remove.map((id) => calls.removeCharacterFromScene(sceneId, id)),
      ...assign.map((id) => calls.assignCharacterToScene(sceneId, id)),
    ]);
    const failed = results.find((result) => result.status === "rejected");
    if (failed) {
      charMap.set(sceneId, stored);
      throw failed.reason;
    }
  };

  const resolveEdit = async (edit: RowEdit, cache: LocationCache | null) => {
    const resolved: ResolvedEdit = {};
    let createdDays = 0;
    if (edit.storyDay !== undefined) {
      if (edit.storyDay === null) resolved.storyDayId = null;
      else {
        createdDays = await ensureStoryDays(dayMap, [edit.storyDay], calls);
        resolved.storyDayId = dayMap.get(edit.storyDay)!;
      }
    }
    if (edit.location !== undefined) {
      resolved.location =
        edit.location === null
          ? { location_id: null, location_detail_id: null }
          : await resolveLocation(edit.location, cache, (name, detail) => calls.resolveSceneLocation(name, detail));
    }
    return { resolved, createdDays };
  };

  const writer: TableWriter<RowProblem, SceneWrite> = {
    check: checkSceneRow,
    rank: (problem) => PROBLEM_RANK[problem.kind],
    nameOf: (cells) => cells[sceneCol.sceneNum] ?? "",
    storedCharIds: (sceneId) => charMap.get(sceneId) ?? [],

    async write(row, mode) {
      const analysis = analyseRow(row.cells, row.baseline, row.recordId !== null);
      if (analysis.kind !== "edit") throw new Error("a scene row is written only when it checks out");
      const { edit } = analysis;
      const { resolved, createdDays } = await resolveEdit(edit, mode === "all" ? wholeTableCache : null);
      const storedChars = row.recordId === null ? [] : (charMap.get(row.recordId) ?? []);
      let sceneId: number;
      if (row.recordId === null) {
        // One command makes the scene with its fields and characters: a page or process that goes
        // away meanwhile leaves the row whole in the file or not there at all.
        const characterIds = [...row.charIds];
        const scene = await insertAt(anchorOf(store.rowIndex(row.rowKey)), {
          input: newSceneInput(edit, resolved),
          characterIds,
        });
        charMap.set(scene.id, characterIds);
        // Deleted meanwhile: the core deletes the scene nobody can see.
        if (!row.attach(scene.id)) return scene.id;
        sceneId = scene.id;
      } else {
        const scene = await currentScene(row.recordId, mode === "row");
        await calls.updateScene(applyRowEdit(scene, edit, resolved));
        sceneId = scene.id;
        await syncCharacters(sceneId, row.charIds);
      }
      if (mode === "row") {
        if (edit.location) row.owe("sceneLocation");
        if (createdDays > 0) row.owe("sceneStoryDay");
        if (!sameIds(storedChars, row.charIds)) row.owe("sceneCharacters");
        // The scene list is not read again now: the table is not rebuilt under the user's hands.
        await deps.markStale(["sceneRow"], false);
      }
      return sceneId;
    },

    async deleteRecord(sceneId) {
      await calls.deleteScene(sceneId);
      charMap.delete(sceneId);
      // The deletion may have pruned locations made for this scene alone.
      await deps.markStale(["sceneRow", "sceneLocation"], true);
    },

    reload: (writes) => deps.markStale(writes, true),

    async prepareAll(rows) {
      const numbers: number[] = [];
      for (const { cells, baseline, saved } of rows) {
        const analysis = analyseRow(cells, baseline, saved);
        if (analysis.kind === "edit" && typeof analysis.edit.storyDay === "number") numbers.push(analysis.edit.storyDay);
      }
      await ensureStoryDays(dayMap, numbers, calls);
      wholeTableCache = new Map();
    },

    async finishAll() {
      const resolvedLocations = (wholeTableCache?.size ?? 0) > 0;
      wholeTableCache = null;
      await deps.markStale(["sceneRow"], true);
      await deps.markStale(["sceneStoryDay"], true);
      await deps.markStale(["sceneCharacters"], true);
      if (resolvedLocations) await deps.markStale(["sceneLocation"], true);
    },
  };

  const core = createTableSaver({
    store,
    queue: deps.queue,
    writer,
    deletesRecords: true,
    onErrorsChange: deps.onErrorsChange,
    onIdle: readAhead,
  });

  return {
    ...core,

    /**
     * The focus came into a row (null: it left the rows): its scene is read now,
     * or once the writes under way are done, for the save as the user leaves it.
     */
    readRowAhead(row: number | null) {
      wantedScene = row === null ? null : store.getRecordId(row);
      readAhead();
    },

    /** Saves a row's characters (a row not saved yet takes them with its first save). */
    persistCharIds: (row: number) =>
      core.runRowTask("chars", row, async (rowKey: RowKey) => {
        const now = store.rowIndex(rowKey);
        const sceneId = now < 0 ? null : store.getRecordId(now);
        if (sceneId === null) return;
        const wanted = store.getCharIdRows()[now] ?? [];
        if (sameIds(charMap.get(sceneId) ?? [], wanted)) return;
        try {
          await syncCharacters(sceneId, wanted);
        } finally {
          // Also after a failure: some of the calls may have gone through.
          core.owe("sceneCharacters");
        }
      }),
  };
}
