import { describe, expect, it } from "vitest";
import type { AppSettings, ProjectMeta } from "../base/api/types";
import { type AppAction, type AppState, appReducer, initialAppState, type Phase } from "./app-state";

const settings = (last: string | null): AppSettings => ({
  last_opened_path: last,
  recent_projects: [],
  pdf_export_path: null,
  ui_zoom: null,
});
const oldSettings = settings("/films/old.db");
const newSettings = settings("/films/new.db");
const oldMeta: ProjectMeta = { title: "Old", schema_version: "1" };
const newMeta: ProjectMeta = { title: "New", schema_version: "1" };

const states: Record<Phase, AppState> = {
  loading: initialAppState,
  dashboard: { phase: "dashboard", settings: oldSettings },
  "project-setup": { phase: "project-setup", settings: oldSettings, meta: oldMeta },
  project: { phase: "project", settings: oldSettings, meta: oldMeta },
};

const actions: Record<AppAction["type"], AppAction> = {
  SETTINGS_LOADED: { type: "SETTINGS_LOADED", settings: newSettings },
  CREATE_SUCCESS: { type: "CREATE_SUCCESS", settings: newSettings, meta: newMeta },
  OPEN_SUCCESS: { type: "OPEN_SUCCESS", settings: newSettings, meta: newMeta },
  OPEN_FAILED: { type: "OPEN_FAILED", settings: newSettings },
  CLOSE_PROJECT: { type: "CLOSE_PROJECT", settings: newSettings },
  PROJECT_RENAMED: { type: "PROJECT_RENAMED", settings: newSettings, meta: newMeta },
};

// Every action but PROJECT_RENAMED applies in any phase and builds its state
// from the action alone: a meta it does not carry must be gone afterwards.
const fromActionAlone: [AppAction["type"], AppState][] = [
  ["SETTINGS_LOADED", { phase: "dashboard", settings: newSettings }],
  ["CREATE_SUCCESS", { phase: "project-setup", settings: newSettings, meta: newMeta }],
  ["OPEN_SUCCESS", { phase: "project", settings: newSettings, meta: newMeta }],
  ["OPEN_FAILED", { phase: "dashboard", settings: newSettings }],
  ["CLOSE_PROJECT", { phase: "dashboard", settings: newSettings }],
];

describe("appReducer", () => {
  it("starts loading, with neither settings nor meta", () => {
    expect(initialAppState).toEqual({ phase: "loading" });
  });

  for (const phase of Object.keys(states) as Phase[]) {
    it.each(fromActionAlone)(`from ${phase}, %s`, (type, expected) => {
      expect(appReducer(states[phase], actions[type])).toStrictEqual(expected);
    });
  }

  it("PROJECT_RENAMED replaces settings and meta of the open project", () => {
    expect(appReducer(states.project, actions.PROJECT_RENAMED)).toStrictEqual({
      phase: "project",
      settings: newSettings,
      meta: newMeta,
    });
  });

  it.each(["loading", "dashboard", "project-setup"] as Phase[])("PROJECT_RENAMED in %s changes nothing", (phase) => {
    expect(appReducer(states[phase], actions.PROJECT_RENAMED)).toBe(states[phase]);
  });

  it("an unknown action leaves the state as it was", () => {
    const unknown = { type: "SOMETHING_ELSE" } as unknown as AppAction;
    expect(appReducer(states.project, unknown)).toBe(states.project);
  });
});
