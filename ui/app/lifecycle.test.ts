import { describe, expect, it, vi } from "vitest";
import type { AppSettings, ProjectMeta } from "../base/api/types";
import type { AppAction } from "./app-state";
import { closeOpenProject, runStartup, type StartupCalls } from "./lifecycle";

const recent = [{ path: "/films/pilot.db", title: "Pilot", last_opened_at: "1700000000" }];
const withLast: AppSettings = { last_opened_path: "/films/pilot.db", recent_projects: recent, pdf_export_path: null, ui_zoom: 1.5 };
const cleared: AppSettings = { ...withLast, last_opened_path: null };
const meta: ProjectMeta = { title: "Pilot", schema_version: "1" };

/** Calls that answer from a list of settings reads, in order, and record what happened. */
function startupCalls(reads: (AppSettings | Error)[], open: ProjectMeta | Error, clear: unknown = null) {
  const log: string[] = [];
  const calls: StartupCalls = {
    getAppSettings: vi.fn(async () => {
      log.push("getAppSettings");
      const next = reads.shift();
      if (next === undefined || next instanceof Error) throw next ?? new Error("no more reads");
      return next;
    }),
    openProject: vi.fn(async (path: string) => {
      log.push(`openProject ${path}`);
      if (open instanceof Error) throw "File not found: " + path;
      return open;
    }),
    clearLastOpened: vi.fn(async () => {
      log.push("clearLastOpened");
      if (clear instanceof Error) throw clear;
      return cleared;
    }),
    applyZoom: vi.fn((factor: number) => void log.push(`zoom ${factor}`)),
  };
  return { calls, log };
}

async function start(calls: StartupCalls) {
  const actions: AppAction[] = [];
  await runStartup(calls, (action) => actions.push(action));
  return actions;
}

describe("start-up", () => {
  it("without a last project shows the start screen, at the stored zoom", async () => {
    const settings: AppSettings = { ...cleared, ui_zoom: 1.5 };
    const { calls, log } = startupCalls([settings], meta);
    expect(await start(calls)).toEqual([{ type: "SETTINGS_LOADED", settings }]);
    expect(log).toEqual(["getAppSettings", "zoom 1.5"]);
  });

  it("applies 100 % when no zoom is stored", async () => {
    const { calls, log } = startupCalls([{ ...cleared, ui_zoom: null }], meta);
    await start(calls);
    expect(log).toContain("zoom 1");
  });

  it("reopens the last project with the settings read after opening", async () => {
    const after: AppSettings = { ...withLast, recent_projects: [{ ...recent[0], last_opened_at: "1800000000" }] };
    const { calls, log } = startupCalls([withLast, after], meta);
    expect(await start(calls)).toEqual([{ type: "OPEN_SUCCESS", settings: after, meta }]);
    expect(log).toEqual(["getAppSettings", "zoom 1.5", "openProject /films/pilot.db", "getAppSettings"]);
  });

  it("falls back to the start screen, clearing only the last-opened record, when the project is gone", async () => {
    const { calls, log } = startupCalls([withLast, cleared], new Error("gone"));
    expect(await start(calls)).toEqual([{ type: "OPEN_FAILED", settings: cleared }]);
    expect(log).toEqual([
      "getAppSettings",
      "zoom 1.5",
      "openProject /films/pilot.db",
      "clearLastOpened",
      "getAppSettings",
    ]);
  });

  it("treats a failed settings read after opening like a failed open", async () => {
    const { calls } = startupCalls([withLast, new Error("corrupt"), cleared], meta);
    expect(await start(calls)).toEqual([{ type: "OPEN_FAILED", settings: cleared }]);
    expect(calls.clearLastOpened).toHaveBeenCalledOnce();
  });

  it("still reaches the start screen when the clean-up fails as well", async () => {
    const { calls } = startupCalls([withLast, new Error("corrupt")], new Error("gone"), new Error("read-only"));
    expect(await start(calls)).toEqual([{ type: "OPEN_FAILED", settings: cleared }]);
  });

  it("rejects with the backend's error when the settings cannot be read at all", async () => {
    const { calls } = startupCalls([], meta);
    vi.mocked(calls.getAppSettings).mockRejectedValueOnce("Failed to parse settings: EOF while parsing");
    const dispatch = vi.fn();
    await expect(runStartup(calls, dispatch)).rejects.toBe("Failed to parse settings: EOF while parsing");
    expect(dispatch).not.toHaveBeenCalled();
    expect(calls.applyZoom).not.toHaveBeenCalled();
  });
});

describe("closing a project", () => {
  const setup = (close: "ok" | "fails", read: AppSettings | Error, unsaved = 0, answer = true) => {
    const log: string[] = [];
    const actions: AppAction[] = [];
    const calls = {
      settleWrites: async () => {
        log.push("settleWrites");
        return { unsaved };
      },
      confirmUnsaved: async (count: number) => {
        log.push(`confirmUnsaved ${count}`);
        return answer;
      },
      closingForGood: () => void log.push("closingForGood"),
      closeProject: async () => {
        log.push("closeProject");
        if (close === "fails") throw "Lock poisoned";
        return null;
      },
      clearCache: () => void log.push("clearCache"),
      getAppSettings: async () => {
        log.push("getAppSettings");
        if (read instanceof Error) throw read;
        return read;
      },
    };
    return { run: () => closeOpenProject(calls, (a) => actions.push(a)), log, actions };
  };

  it("clears the whole cache after the backend closed, then shows the start screen", async () => {
    const { run, log, actions } = setup("ok", withLast);
    await run();
    expect(log).toEqual(["settleWrites", "closingForGood", "closeProject", "clearCache", "getAppSettings"]);
    expect(actions).toEqual([{ type: "CLOSE_PROJECT", settings: withLast }]);
  });

  it.each([
    ["closes once the user says so", true, ["settleWrites", "confirmUnsaved 3", "closingForGood", "closeProject", "clearCache", "getAppSettings"], 1],
    ["stays in the project on Cancel", false, ["settleWrites", "confirmUnsaved 3"], 0],
  ])("with rows that could not be saved, asks first and %s", async (_, answer, expected, dispatched) => {
    const { run, log, actions } = setup("ok", withLast, 3, answer);
    await run();
    expect(log).toEqual(expected);
    expect(actions).toHaveLength(dispatched);
  });

  it("keeps the cache and the project view when the backend refuses", async () => {
    const { run, log, actions } = setup("fails", withLast);
    await run();
    expect(log).toEqual(["settleWrites", "closingForGood", "closeProject"]);
    expect(actions).toEqual([]);
  });

  it("leaves the project view even when the settings cannot be read afterwards", async () => {
    const { run, actions } = setup("ok", new Error("corrupt"));
    await run();
    expect(actions).toHaveLength(1);
    expect(actions[0]).toMatchObject({ type: "CLOSE_PROJECT", settings: { recent_projects: [] } });
  });
});
