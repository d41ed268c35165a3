// The open project as every screen of the project view sees it: its meta, the
// path it was opened from, the settings read with it, the active view and the
// way to change it. The app provides it; the screens only read it. One context, so that a new screen needs no new props.

import { createContext, type ReactNode, useContext } from "react";
import type { AppSettings, ProjectMeta } from "./types";
import type { ActiveView, SetActiveView } from "./active-view";

export interface OpenProject {
  meta: ProjectMeta;
  /** The file the project was opened from; null only when the backend recorded none. */
  path: string | null;
  settings: AppSettings;
  activeView: ActiveView;
  setActiveView: SetActiveView;
}

const OpenProjectContext = createContext<OpenProject | null>(null);

export function OpenProjectProvider({ value, children }: { value: OpenProject; children: ReactNode }) {
  return <OpenProjectContext.Provider value={value}>{children}</OpenProjectContext.Provider>;
}

export function useOpenProject(): OpenProject {
  const project = useContext(OpenProjectContext);
  if (project === null) throw new Error("useOpenProject is used outside the project view");
  return project;
}
