// The screen of each view. Screens read the open project through
// useOpenProject.

import type { ReactNode } from "react";
import { CharactersScreen } from "../../cast/characters-screen";
import { CharacterCostumesScreen } from "../../cast/character-costumes-screen";
import { CostumesScreen } from "../../cast/costumes-screen";
import { ContinuityScreen } from "../../cast/continuity-screen";
import { LocationsView } from "../../scenes/locations-screen";
import { OverviewScreen } from "../../scenes/overview-screen";
import { ScenesScreen } from "../../scenes/scenes-screen";
import { StoryDaysScreen } from "../../scenes/story-days-screen";
import { SettingsScreen } from "../settings/settings-screen";
import type { AppDispatch } from "../app-state";
import type { ActiveView, ViewName } from "../../base/api/active-view";
import { useOpenProject } from "../../base/api/open-project";

type ScreenOf<V extends ViewName> = (view: Extract<ActiveView, { view: V }>, dispatch: AppDispatch) => ReactNode;

const screens: { [V in ViewName]: ScreenOf<V> } = {
  scenes: () => <ScenesScreen />,
  "story-days": () => <StoryDaysScreen />,
  characters: () => <CharactersScreen />,
  "character-continuity": ({ characterId }) => <ContinuityScreen key={characterId} characterId={characterId} />,
  costumes: () => <CostumesScreen />,
  "character-costumes": ({ characterId }) => <CharacterCostumesScreen key={characterId} characterId={characterId} />,
  overview: () => <Overview />,
  locations: () => <LocationsView />,
  settings: (_view, dispatch) => <SettingsScreen dispatch={dispatch} />,
};

function Overview() {
  const { meta } = useOpenProject();
  return <OverviewScreen projectTitle={meta.title} />;
}

export function ViewRouter({ activeView, dispatch }: { activeView: ActiveView; dispatch: AppDispatch }) {
  // Keyed by the view, so that switching unmounts the previous screen even
  // where two views share a component.
  return <ViewScreen key={activeView.view} activeView={activeView} dispatch={dispatch} />;
}

function ViewScreen({ activeView, dispatch }: { activeView: ActiveView; dispatch: AppDispatch }) {
  const screen = screens[activeView.view] as (view: ActiveView, dispatch: AppDispatch) => ReactNode;
  return screen(activeView, dispatch);
}
