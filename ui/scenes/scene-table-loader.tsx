// The scenes screen's table tab and its columns menu. The spreadsheet scene
// table is built on the grid; until it is here, both places render nothing and
// the screen around them works as it will then: the table tab is shown first,
// keyed by the reorder counter, and gets the screen's filters.

import type { EpisodeSet } from "./episode-filter";

export interface SceneTableLoaderProps {
  /** Back action and completion of the whole-table save; the scenes screen passes none. */
  onDone?: () => void;
  externalEpisodeFilter?: EpisodeSet;
  externalCharacterFilter?: ReadonlySet<number>;
}

/** Loads the table's data and shows the scene table, keyed by the interface language. */
export function SceneTableLoader(_props: SceneTableLoaderProps) {
  return <div data-testid="scene-table-place" className="h-full" />;
}

/** The scene table's column choice beside the filters. */
export function SceneColumnsMenu() {
  return null;
}
