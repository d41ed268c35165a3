// How the scene table writes. Every write goes through the table's one save
// queue, so no two ever overlap. Rows are addressed by their stable key, never
// by an index that may shift while a save waits or runs: a new scene's id, the
// row's last saved text and its error lines follow the row. A save writes only
// the cells that differ from the row's last saved text over the scene as it is
// stored now, so the fields the table does not show, and stored values the
// table cannot express, keep what they hold.

import { errorLinesInRowOrder, type GridRowStore, type RowKey } from "../grid/grid-rows";
import type { SaveQueue } from "../grid/save-queue";
import type {
  ResolvedSceneLocation,
  Scene,
  SceneInput,
  StoryDay,
  StoryDayInput,
} from "../shell/api/types";
import {
  analyseRow,
  applyRowEdit,
  characterDifference,
  type DayMap,
  dayMapFrom,
  ensureStoryDays,
  type LocationCache,
  type ResolvedEdit,
  resolveLocation,
  type RowEdit,
  type RowProblem,
  sameIds,
  shorthandProblem,
  storyDayProblem,
} from "./scene-row-save";
import { COL } from "./scene-table-columns";
import { type UnsavedSceneRow, unsavedRowOf } from "./unsaved-scene-rows";

export interface SceneSaveCalls {
  insertSceneAfter(afterId: number | null): Promise<Scene>;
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

/** Cached reads a save makes outdated. */
export type StaleRead = "scenes" | "storyDays" | "projectOverview" | "locations" | "allLocationDetails";

export interface SceneSaverDeps {
  store: GridRowStore;
  queue: SaveQueue;
  calls: SceneSaveCalls;
  /** The project's story days when the table was made. */
  storyDays: readonly StoryDay[];
  /** Scene id to its character ids as stored when the table was made. */
  existingCharMap: ReadonlyMap<number, readonly number[]>;
  /**
   * Marks cached reads stale; with `refetch` those in use are read again at
   * once. Resolves when they are.
   */
  markStale(reads: StaleRead[], refetch: boolean): Promise<unknown>;
  /** Called whenever the error lines change. */
  onErrorsChange(): void;
  /**
   * Rows an earlier table left unsaved, laid over this table's rows: they
   * start unsaved, with their problems shown; `storedText` is a stored
   * scene's text as read.
   */
  restoredRows?: readonly { row: number; storedText: readonly string[] | null }[];
}

export type SaveError = { kind: "problem"; problem: RowProblem } | { kind: "failed"; error: unknown };

export interface SaveErrorLine {
  /** Current data index of the row; null for a failure of no row (the whole-table save). */
  row: number | null;
  error: SaveError;
}

export interface PendingSceneDelete {
  rowKey: RowKey;
  sceneId: number;
  /** The scene number as the row shows it, for the confirmation. */
  name: string;
}

type Anchor = { after: number | null } | { before: number };

interface WriteOptions {
  /** The whole-table save: a cache of resolved locations, and no reads marked stale per row. */
  cache?: LocationCache;
  /** A row's own save: the scene may come from the read made when the focus came into the row. */
  readAhead?: boolean;
}

type WriteResult =
  | { kind: "saved"; sceneId: number; createdDays: number; location: boolean; charactersChanged: boolean }
  | { kind: "not-saved" };

export type SceneSaver = ReturnType<typeof createSceneSaver>;

const NO_TEXT: readonly string[] = [];

export function createSceneSaver(deps: SceneSaverDeps) {
  const { store, queue, calls } = deps;
  const dayMap: DayMap = dayMapFrom(deps.storyDays);
  const charMap = new Map<number, readonly number[]>(deps.existingCharMap);
  // Each row's text as last saved: stored scenes start from the text they were loaded with.
  const baselines = new Map<RowKey, readonly string[]>();
  store.getRecordIds().forEach((id, row) => {
    if (id !== null) baselines.set(store.rowKey(row), store.getTextRows()[row]);
  });

  // Failures by the write they belong to; each goes when that write succeeds.
  const errors = new Map<string, { rowKey: RowKey | null; error: SaveError }>();
  // The whole-table save's lines: its refusal (one line per problem) or its failure.
  let generalErrors: { rowKey: RowKey | null; error: SaveError }[] = [];

  const setError = (slot: string, rowKey: RowKey | null, error: SaveError) => {
    errors.set(slot, { rowKey, error });
    deps.onErrorsChange();
  };
  const clearError = (slot: string) => {
    if (errors.delete(slot)) deps.onErrorsChange();
  };
  const rowSlot = (rowKey: RowKey) => `row:${rowKey}`;
  const charsSlot = (rowKey: RowKey) => `chars:${rowKey}`;

  const baselineOf = (rowKey: RowKey) => baselines.get(rowKey) ?? NO_TEXT;

  // Every task of the table goes through here, so a scene read made ahead of
  // a save knows whether anything was written after it.
  let started = 0;
  let running = 0;
  const enqueue = <T>(slot: string, task: () => Promise<T>): Promise<T> =>
    queue.enqueue(slot, async () => {
      started++;
      running++;
      try {
        return await task();
      } finally {
        running--;
        if (running === 0 && queue.waiting() === 0) readAhead();
      }
    });

  // The scene of the row the focus is in, read while nothing is written: the
  // row's save as the user leaves it lays its cells over this read instead of
  // reading the scene again, as long as no other task started after the read.
  // The save then costs one round trip; the read is made while the user types.
  let wantedScene: number | null = null;
  let ahead: { sceneId: number; read: Promise<Scene>; started: number } | null = null;
  const readAhead = () => {
    if (wantedScene === null || running > 0 || queue.waiting() > 0) return;
    if (ahead?.sceneId === wantedScene && ahead.started === started) return;
    const read = calls.getScene(wantedScene);
    // A failed read is read again by the save.
    read.catch(() => undefined);
    ahead = { sceneId: wantedScene, read, started };
  };
  /** The scene as stored now: the read made ahead when only this task started after it. */
  const currentScene = (sceneId: number, useAhead: boolean): Promise<Scene> => {
    const made = ahead;
    ahead = null;
    if (useAhead && made?.sceneId === sceneId && made.started === started - 1) {
      return made.read.catch(() => calls.getScene(sceneId));
    }
    return calls.getScene(sceneId);
  };

  // Reads owed a refetch: read once after a run of saves (a pasted block) instead of once per row.
  const owed = new Set<StaleRead>();
  const settleStale = async () => {
    if (owed.size === 0 || queue.waiting() > 0) return;
    const reads = [...owed];
    owed.clear();
    await deps.markStale(reads, true);
  };

  /** The scene a new row goes after: the nearest saved row above; before the nearest below when none is above. */
  const anchorOf = (row: number): Anchor => {
    const ids = store.getRecordIds();
    for (let r = row - 1; r >= 0; r--) if (ids[r] !== null) return { after: ids[r] };
    for (let r = row + 1; r < ids.length; r++) if (ids[r] !== null) return { before: ids[r]! };
    return { after: null };
  };

  const insertAt = async (anchor: Anchor): Promise<Scene> => {
    if ("after" in anchor) return calls.insertSceneAfter(anchor.after);
    // Nothing inserts before the first scene: append, then move it there.
    const scene = await calls.insertSceneAfter(null);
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

  /** Writes one row found by its key, as its cells are when the write starts. */
  const writeRow = async (rowKey: RowKey, options: WriteOptions = {}): Promise<WriteResult> => {
    const row = store.rowIndex(rowKey);
    if (row < 0) return { kind: "not-saved" };
    const cells = store.getTextRows()[row];
    const charIds = store.getCharIdRows()[row] ?? [];
    const recordId = store.getRecordId(row);
    const analysis = analyseRow(cells, baselineOf(rowKey), recordId !== null);
    if (analysis.kind === "skip") return { kind: "not-saved" };
    if (analysis.kind === "problem") {
      // The row stays dirty and keeps its error until it can be saved.
      setError(rowSlot(rowKey), rowKey, { kind: "problem", problem: analysis.problem });
      return { kind: "not-saved" };
    }
    const { edit } = analysis;
    const { resolved, createdDays } = await resolveEdit(edit, options.cache ?? null);

    let scene: Scene;
    let created = false;
    if (recordId === null) {
      scene = await insertAt(anchorOf(row));
      created = true;
      const now = store.rowIndex(rowKey);
      if (now < 0) {
        // Deleted while its first save ran: nobody can see this scene any more.
        await calls.deleteScene(scene.id);
        return { kind: "not-saved" };
      }
      // At once, so that a failure further on updates this scene next time instead of inserting again.
      store.setRecordId(now, scene.id);
    } else {
      scene = await currentScene(recordId, options.readAhead ?? false);
    }
    await calls.updateScene(applyRowEdit(scene, edit, resolved));
    const storedChars = charMap.get(scene.id) ?? [];
    await syncCharacters(scene.id, charIds);

    const now = store.rowIndex(rowKey);
    if (now < 0) {
      if (created) await calls.deleteScene(scene.id);
      return { kind: "not-saved" };
    }
    baselines.set(rowKey, cells);
    // An edit made while the write ran keeps the row dirty, for the next save.
    if (store.getTextRows()[now] === cells) store.clearDirty(now);
    return {
      kind: "saved",
      sceneId: scene.id,
      createdDays,
      location: edit.location !== undefined && edit.location !== null,
      charactersChanged: !sameIds(storedChars, charIds),
    };
  };

  /** Checks a row before its save is queued: the problems a save would refuse it for. */
  const checkRow = (row: number): RowProblem | null => {
    const cells = store.getTextRows()[row] ?? NO_TEXT;
    const rowKey = store.rowKey(row);
    const analysis = analyseRow(cells, baselineOf(rowKey), store.getRecordId(row) !== null);
    return analysis.kind === "problem" ? analysis.problem : null;
  };

  const saveRow = (row: number): Promise<void> => {
    const cells = store.getTextRows()[row] ?? NO_TEXT;
    const recordId = store.getRecordId(row);
    const rowKey = store.rowKey(row);
    const slot = rowSlot(rowKey);
    if (recordId === null && (cells[COL.sceneNum] ?? "").trim() === "") {
      // A row never saved is only saved with a scene number; what it was refused for before no longer holds.
      clearError(slot);
      return Promise.resolve();
    }
    if (recordId !== null && !store.isDirty(row)) return Promise.resolve();
    const problem = checkRow(row);
    if (problem) {
      setError(slot, rowKey, { kind: "problem", problem });
      return Promise.reject(new RowRefused(problem));
    }
    return enqueue(slot, async () => {
      try {
        const result = await writeRow(rowKey, { readAhead: true });
        if (result.kind === "saved") {
          if (result.location) owed.add("locations").add("allLocationDetails");
          if (result.createdDays > 0) owed.add("storyDays");
          if (result.charactersChanged) owed.add("projectOverview");
          // The scene list is not read again now: the table is not rebuilt under the user's hands.
          await deps.markStale(["scenes"], false);
        }
        return result;
      } finally {
        await settleStale();
      }
    }).then(
      (result) => {
        if (result.kind === "saved") clearError(slot);
      },
      (error: unknown) => {
        setError(slot, rowKey, { kind: "failed", error });
        throw error;
      },
    );
  };

  const persistCharIds = (row: number): Promise<void> => {
    const rowKey = store.rowKey(row);
    const slot = charsSlot(rowKey);
    return enqueue(slot, async () => {
      const now = store.rowIndex(rowKey);
      const sceneId = now < 0 ? null : store.getRecordId(now);
      // A row not saved yet takes its characters with its first save.
      if (sceneId === null) return;
      const wanted = store.getCharIdRows()[now] ?? [];
      if (sameIds(charMap.get(sceneId) ?? [], wanted)) return;
      try {
        await syncCharacters(sceneId, wanted);
      } finally {
        // Also after a failure: some of the calls may have gone through.
        owed.add("projectOverview");
        await settleStale();
      }
    }).then(
      () => clearError(slot),
      (error: unknown) => {
        setError(slot, rowKey, { kind: "failed", error });
        throw error;
      },
    );
  };

  // Rows an earlier table left unsaved start unsaved here, their problems shown from the first render.
  for (const { row, storedText } of deps.restoredRows ?? []) {
    const rowKey = store.rowKey(row);
    if (storedText) baselines.set(rowKey, storedText);
    store.markDirty(row);
    const problem = checkRow(row);
    if (problem) errors.set(rowSlot(rowKey), { rowKey, error: { kind: "problem", problem } });
  }

  return {
    /**
     * The focus came into a row (null: it left the rows): its scene is read now,
     * or once the writes under way are done, for the save as the user leaves it.
     */
    readRowAhead(row: number | null) {
      wantedScene = row === null ? null : store.getRecordId(row);
      readAhead();
    },

    /** Saves a row that needs it; failures and refusals land in the error lines. */
    saveRow: (row: number) => saveRow(row).catch(() => undefined),

    /** Saves several rows, each once, in the order given. */
    saveRows(rows: readonly number[]) {
      for (const row of new Set(rows)) void saveRow(row).catch(() => undefined);
    },

    /** Saves a row's characters. */
    persistCharIds: (row: number) => persistCharIds(row).catch(() => undefined),

    /**
     * Queues every dirty row (the table goes, or the project or the window
     * closes) and resolves once the queue is idle. A row that cannot be saved
     * or fails goes to `onFailure` as its error line.
     */
    async flushDirtyRows(onFailure?: (line: SaveErrorLine) => void) {
      const saves = store.getDirtyRows().map((row) => {
        const rowKey = store.rowKey(row);
        return saveRow(row).catch(() => {
          const failure = errors.get(rowSlot(rowKey));
          if (failure) onFailure?.({ row: store.rowIndex(rowKey), error: failure.error });
        });
      });
      await Promise.all([...saves, queue.idle()]);
    },

    /**
     * Checks every row and, when none has a problem, saves every row with a
     * scene number in row order; true when all were saved.
     */
    async handleSave(): Promise<boolean> {
      const rows = store.getTextRows();
      const keys = rows.map((_, row) => store.rowKey(row));
      const lines: { rowKey: RowKey; error: SaveError }[] = [];
      const shorthandLines: typeof lines = [];
      const dayLines: typeof lines = [];
      const numbers: number[] = [];
      rows.forEach((cells, row) => {
        const rowKey = keys[row];
        const analysis = analyseRow(cells, baselineOf(rowKey), store.getRecordId(row) !== null);
        if (analysis.kind === "skip") return;
        if (analysis.kind === "problem" && analysis.problem.kind === "blank-number") {
          lines.push({ rowKey, error: { kind: "problem", problem: analysis.problem } });
          return;
        }
        const shorthand = shorthandProblem(cells, baselineOf(rowKey));
        if (shorthand) shorthandLines.push({ rowKey, error: { kind: "problem", problem: shorthand } });
        const day = storyDayProblem(cells, baselineOf(rowKey));
        if (day) dayLines.push({ rowKey, error: { kind: "problem", problem: day } });
        if (analysis.kind === "edit" && typeof analysis.edit.storyDay === "number") numbers.push(analysis.edit.storyDay);
      });
      lines.push(...shorthandLines, ...dayLines);
      if (lines.length > 0) {
        // The lines name every refused row: the rows' own lines would say it twice.
        for (const [slot, { error }] of errors) if (slot.startsWith("row:") && error.kind === "problem") errors.delete(slot);
        generalErrors = lines;
        deps.onErrorsChange();
        return false;
      }

      errors.clear();
      generalErrors = [];
      deps.onErrorsChange();
      try {
        await enqueue("bulk-save", async () => {
          await ensureStoryDays(dayMap, numbers, calls);
          const cache: LocationCache = new Map();
          for (const rowKey of keys) await writeRow(rowKey, { cache });
          await deps.markStale(["scenes"], true);
          await deps.markStale(["storyDays"], true);
          await deps.markStale(["projectOverview"], true);
          if (cache.size > 0) await deps.markStale(["locations", "allLocationDetails"], true);
          await settleStale();
        });
      } catch (error) {
        generalErrors = [{ rowKey: null, error: { kind: "failed", error } }];
        deps.onErrorsChange();
        return false;
      }
      // A row the pass could not save keeps its line; the whole save did not succeed.
      return ![...errors.keys()].some((slot) => slot.startsWith("row:"));
    },

    /** Asks to delete a row: a saved row needs a confirmation (returned); any other row goes at once. */
    requestDelete(row: number): PendingSceneDelete | null {
      const sceneId = store.getRecordId(row);
      const rowKey = store.rowKey(row);
      if (sceneId !== null) {
        return { rowKey, sceneId, name: (store.getTextRows()[row]?.[COL.sceneNum] ?? "").trim() };
      }
      // A first save still running for this row deletes its scene once it finds the row gone.
      clearError(rowSlot(rowKey));
      clearError(charsSlot(rowKey));
      store.removeRow(row);
      return null;
    },

    /** Deletes a confirmed scene after every earlier write; the row goes once that succeeded. */
    async confirmDelete({ rowKey, sceneId }: PendingSceneDelete): Promise<boolean> {
      const slot = `delete:${sceneId}`;
      try {
        await enqueue(slot, async () => {
          await calls.deleteScene(sceneId);
          // The deletion may have pruned locations made for this scene alone.
          await deps.markStale(["scenes", "locations", "allLocationDetails"], true);
        });
      } catch (error) {
        setError(slot, rowKey, { kind: "failed", error });
        return false;
      }
      charMap.delete(sceneId);
      baselines.delete(rowKey);
      clearError(slot);
      clearError(rowSlot(rowKey));
      clearError(charsSlot(rowKey));
      const row = store.rowIndex(rowKey);
      if (row >= 0) store.removeRow(row);
      return true;
    },

    /** What the rows could not save, for the next table of the list (the queue is idle: the table went). */
    unsavedRows(): UnsavedSceneRow[] {
      const ids = store.getRecordIds();
      const texts = store.getTextRows();
      const chars = store.getCharIdRows();
      const unsaved: UnsavedSceneRow[] = [];
      let afterSceneId: number | null = null;
      // Every row, not only the dirty ones: characters picked in a row never
      // saved, or whose write failed, do not make it dirty.
      ids.forEach((sceneId, row) => {
        const kept = unsavedRowOf(
          sceneId,
          texts[row] ?? NO_TEXT,
          baselineOf(store.rowKey(row)),
          chars[row] ?? [],
          sceneId === null ? null : (charMap.get(sceneId) ?? []),
          afterSceneId,
        );
        if (kept) unsaved.push(kept);
        if (sceneId !== null) afterSceneId = sceneId;
      });
      return unsaved;
    },

    /** The lines to show: those of rows in row order, then the whole-table save's. Lines of deleted rows are gone. */
    errorLines(): SaveErrorLine[] {
      const lines: SaveErrorLine[] = errorLinesInRowOrder(errors.values(), store);
      for (const { rowKey, error } of generalErrors) {
        const row = rowKey === null ? null : store.rowIndex(rowKey);
        if (row !== -1) lines.push({ row, error });
      }
      return lines;
    },
  };
}

/** A row not saved because of what it holds (shown as its error line). */
export class RowRefused extends Error {
  constructor(readonly problem: RowProblem) {
    super(problem.kind);
  }
}
