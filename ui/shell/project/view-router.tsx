// The screen of each view. The scenes, story-day, location and overview
// screens and the character, continuity and costume screens are built
// elsewhere; until they arrive their places stay empty. Screens read the open
// project through useOpenProject.

import type { ReactNode } from "react";
import { CharactersScreen } from "../../cast/characters-screen";
import { SettingsScreen } from "../settings/settings-screen";
import type { ActiveView, ViewName } from "./active-view";

function EmptyPlace({ view }: { view: ViewName }) {
  return <div className="h-full" data-view={view} />;
}

type ScreenOf<V extends ViewName> = (view: Extract<ActiveView, { view: V }>) => ReactNode;

const screens: { [V in ViewName]: ScreenOf<V> } = {
  scenes: () => <EmptyPlace view="scenes" />,
  "story-days": () => <EmptyPlace view="story-days" />,
  characters: () => <CharactersScreen />,
  "character-continuity": () => <EmptyPlace view="character-continuity" />,
  costumes: () => <EmptyPlace view="costumes" />,
  "character-costumes": () => <EmptyPlace view="character-costumes" />,
  overview: () => <EmptyPlace view="overview" />,
  locations: () => <EmptyPlace view="locations" />,
  settings: () => <SettingsScreen />,
};

export function ViewRouter({ activeView }: { activeView: ActiveView }) {
  // Keyed by the view, so that switching unmounts the previous screen even
  // where two views share a component.
  return <ViewScreen key={activeView.view} activeView={activeView} />;
}

function ViewScreen({ activeView }: { activeView: ActiveView }) {
  const screen = screens[activeView.view] as (view: ActiveView) => ReactNode;
  return screen(activeView);
}
