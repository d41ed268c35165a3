import { useMemo, useRef, useState } from "react";
import { nextSort, sameOrder, type SceneSort, sceneRowOrder } from "./scene-table-view";

interface SceneTableViewInput {
  getTextRows(): readonly (readonly string[])[];
  getCharIdRows(): readonly (readonly number[])[];
  rowCount: number;
  externalEpisodeFilter?: ReadonlySet<string>;
  externalCharacterFilter?: ReadonlySet<number>;
}

const NONE = new Set<never>();

/**
 * The scene table's sort and filters and the row order they give. The order is
 * worked out when the sort, a filter, the number of rows or the re-sort count
 * changes, never while the user types, so rows do not move under the cursor;
 * an order equal to the last one keeps its identity, so the grid stays where
 * it is scrolled.
 */
export function useSceneTableView(input: SceneTableViewInput) {
  const [sort, setSort] = useState<SceneSort | null>(null);
  const [resortCount, setResortCount] = useState(0);
  const [ownEpisodes, setOwnEpisodes] = useState<ReadonlySet<string>>(NONE);
  const [ownCharacters, setOwnCharacters] = useState<ReadonlySet<number>>(NONE);
  const episodes = input.externalEpisodeFilter ?? ownEpisodes;
  const characters = input.externalCharacterFilter ?? ownCharacters;
  const previous = useRef<number[] | undefined>(undefined);

  const { getTextRows, getCharIdRows, rowCount } = input;
  const rowOrder = useMemo(() => {
    const next = sceneRowOrder(getTextRows(), getCharIdRows(), sort, { episodes, characters });
    if (sameOrder(next, previous.current)) return previous.current;
    previous.current = next;
    return next;
    // resortCount and rowCount ask for a new order of the rows as they are now
  }, [getTextRows, getCharIdRows, sort, episodes, characters, resortCount, rowCount]);

  return {
    sort,
    rowOrder,
    toggleSort: (column: number) => setSort((current) => nextSort(current, column)),
    resort: () => setResortCount((count) => count + 1),
    ownEpisodes,
    setOwnEpisodes,
    ownCharacters,
    setOwnCharacters,
  };
}
