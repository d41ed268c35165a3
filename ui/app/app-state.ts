// The application's phases and the one reducer that moves between them. Every
// action but PROJECT_RENAMED builds its state from the action alone, so a field
// it does not carry (the meta on the way back to the start screen) is dropped.

import type { AppSettings, ProjectMeta } from "../base/api/types";

export type Phase = "loading" | "dashboard" | "project-setup" | "project";

/** Each phase carries exactly what it guarantees: a project phase always has its meta. */
export type AppState =
  | { phase: "loading" }
  | { phase: "dashboard"; settings: AppSettings }
  | { phase: "project-setup"; settings: AppSettings; meta: ProjectMeta }
  | { phase: "project"; settings: AppSettings; meta: ProjectMeta };

export type AppAction =
  | { type: "SETTINGS_LOADED"; settings: AppSettings }
  | { type: "CREATE_SUCCESS"; settings: AppSettings; meta: ProjectMeta }
  | { type: "OPEN_SUCCESS"; settings: AppSettings; meta: ProjectMeta }
  | { type: "OPEN_FAILED"; settings: AppSettings }
  | { type: "CLOSE_PROJECT"; settings: AppSettings }
  | { type: "PROJECT_RENAMED"; settings: AppSettings; meta: ProjectMeta };

export type AppDispatch = (action: AppAction) => void;

export const initialAppState: AppState = { phase: "loading" };

export function appReducer(state: AppState, action: AppAction): AppState {
  switch (action.type) {
    case "SETTINGS_LOADED":
    case "OPEN_FAILED":
    case "CLOSE_PROJECT":
      return { phase: "dashboard", settings: action.settings };
    case "CREATE_SUCCESS":
      return { phase: "project-setup", settings: action.settings, meta: action.meta };
    case "OPEN_SUCCESS":
      return { phase: "project", settings: action.settings, meta: action.meta };
    case "PROJECT_RENAMED":
      // Only the open project can be renamed from inside; a late answer that
      // arrives after the project was closed must not bring it back.
      return state.phase === "project" ? { ...state, settings: action.settings, meta: action.meta } : state;
    default:
      return state;
  }
}
