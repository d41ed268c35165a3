// The start-up sequence and the closing of a project, as plain async chains
// over the calling functions, so that their branches can be followed without a
// window.

import type { AppSettings, ProjectMeta } from "../base/api/types";
import type { AppDispatch } from "./app-state";

export interface StartupCalls {
  getAppSettings(): Promise<AppSettings>;
  openProject(path: string): Promise<ProjectMeta>;
  clearLastOpened(): Promise<unknown>;
  /** Scales the web view; not awaited. */
  applyZoom(factor: number): void;
}

/**
 * Reads the settings, applies the stored zoom and reopens the last project.
 * Rejects only when the first settings read fails: then there is nothing to
 * show but that error.
 */
export async function runStartup(calls: StartupCalls, dispatch: AppDispatch): Promise<void> {
  const settings = await calls.getAppSettings();
  calls.applyZoom(settings.ui_zoom ?? 1);

  const lastPath = settings.last_opened_path;
  if (!lastPath) {
    dispatch({ type: "SETTINGS_LOADED", settings });
    return;
  }

  try {
    const meta = await calls.openProject(lastPath);
    dispatch({ type: "OPEN_SUCCESS", settings: await calls.getAppSettings(), meta });
    return;
  } catch {
    // The project stays in the recent list; opening it from there reports why.
  }

  // Neither clean-up step may leave the window on the loading screen: with
  // both failing, the start screen shows the settings of the first read.
  await calls.clearLastOpened().catch(() => undefined);
  const fresh = await calls.getAppSettings().catch(() => ({ ...settings, last_opened_path: null }));
  dispatch({ type: "OPEN_FAILED", settings: fresh });
}

export interface CloseCalls {
  /** Resolves once every held edit is sent and no write is in flight, with the rows that could not be saved. */
  settleWrites(): Promise<{ unsaved: number }>;
  /** Asks whether to close although that many rows could not be saved; true to close. */
  confirmUnsaved(count: number): Promise<boolean>;
  /** The close goes ahead: holders of writes drop what they could not save. */
  closingForGood(): void;
  closeProject(): Promise<unknown>;
  clearCache(): void;
  getAppSettings(): Promise<AppSettings>;
}

// What the start screen shows when the settings cannot be read after a close:
// the project is closed in the backend, so the project view must not stay.
const UNREADABLE_SETTINGS: AppSettings = {
  last_opened_path: null,
  recent_projects: [],
  pdf_export_path: null,
  ui_zoom: null,
};

/**
 * Closes the open project. When the backend refuses, nothing changes and the
 * cache is kept; once it has closed, the whole cache goes, so that nothing of
 * this project shows for the next one. Edits not yet written go first: the
 * connection they need is the one being closed. Rows that could not be saved
 * are dropped only when the user says so; otherwise the project stays open.
 */
export async function closeOpenProject(calls: CloseCalls, dispatch: AppDispatch): Promise<void> {
  if (!(await mayClose(calls))) return;
  try {
    await calls.closeProject();
  } catch {
    return;
  }
  calls.clearCache();
  const settings = await calls.getAppSettings().catch(() => UNREADABLE_SETTINGS);
  dispatch({ type: "CLOSE_PROJECT", settings });
}

/**
 * Settles the writes and, when rows could not be saved, asks whether to close
 * anyway: the closing of the project and of the window (which the window
 * keeps open on false).
 */
export async function mayClose(
  calls: Pick<CloseCalls, "settleWrites" | "confirmUnsaved" | "closingForGood">,
): Promise<boolean> {
  const { unsaved } = await calls.settleWrites();
  const close = unsaved === 0 || (await calls.confirmUnsaved(unsaved));
  if (close) calls.closingForGood();
  return close;
}
