// The screen of each view. The scenes, story-day, location and overview
// screens and the character, continuity and costume screens are built
// elsewhere; until they arrive their places stay empty.

import type { ReactNode } from "react";
import type { ProjectMeta } from "../api/types";
import type { AppDispatch } from "../app/app-state";
import { SettingsScreen } from "../settings/settings-screen";
import type { ActiveView, SetActiveView, ViewName } from "./active-view";

export interface ViewRouterProps {
  activeView: ActiveView;
  setActiveView: SetActiveView;
  projectTitle: string;
  meta: ProjectMeta;
  projectPath: string | null;
  dispatch: AppDispatch;
}

function EmptyPlace({ view }: { view: ViewName }) {
  return <div className="h-full" data-view={view} />;
}

const screens: { [V in ViewName]: (props: ViewRouterProps) => ReactNode } = {
  scenes: () => <EmptyPlace view="scenes" />,
  "story-days": () => <EmptyPlace view="story-days" />,
  characters: () => <EmptyPlace view="characters" />,
  "character-continuity": () => <EmptyPlace view="character-continuity" />,
  costumes: () => <EmptyPlace view="costumes" />,
  "character-costumes": () => <EmptyPlace view="character-costumes" />,
  overview: () => <EmptyPlace view="overview" />,
  locations: () => <EmptyPlace view="locations" />,
  settings: ({ meta, projectPath, dispatch }) => (
    <SettingsScreen meta={meta} projectPath={projectPath} dispatch={dispatch} />
  ),
};

export function ViewRouter(props: ViewRouterProps) {
  // Keyed by the view, so that switching unmounts the previous screen even
  // where two views share a component.
  return <ViewScreen key={props.activeView.view} {...props} />;
}

function ViewScreen(props: ViewRouterProps) {
  return screens[props.activeView.view](props);
}
