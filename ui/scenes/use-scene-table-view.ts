import { useState } from "react";
import { nextSort, sameOrder, type SceneSort, sceneRowOrder } from "./scene-table-view";

interface SceneTableViewInput {
  getTextRows(): readonly (readonly string[])[];
  getCharIdRows(): readonly (readonly number[])[];
  rowCount: number;
  externalEpisodeFilter?: ReadonlySet<string>;
  externalCharacterFilter?: ReadonlySet<number>;
}

const NONE = new Set<never>();

/** What the row order was worked out for; a change of any of these works it out again. */
interface OrderBasis {
  getTextRows: SceneTableViewInput["getTextRows"];
  getCharIdRows: SceneTableViewInput["getCharIdRows"];
  sort: SceneSort | null;
  episodes: ReadonlySet<string>;
  characters: ReadonlySet<number>;
  rowCount: number;
  /** Counts the requests to put the rows as they are now in order. */
  resorts: number;
}

const sameBasis = (a: OrderBasis, b: OrderBasis) =>
  (Object.keys(a) as (keyof OrderBasis)[]).every((key) => a[key] === b[key]);

const orderOf = (basis: OrderBasis) =>
  sceneRowOrder(basis.getTextRows(), basis.getCharIdRows(), basis.sort, basis);

/**
 * The scene table's sort and filters and the row order they give. The order is
 * worked out when the sort, a filter, the number of rows or the re-sort count
 * changes, never while the user types, so rows do not move under the cursor;
 * an order equal to the last one keeps its identity, so the grid stays where
 * it is scrolled.
 */
export function useSceneTableView(input: SceneTableViewInput) {
  const [sort, setSort] = useState<SceneSort | null>(null);
  const [resorts, setResorts] = useState(0);
  const [ownEpisodes, setOwnEpisodes] = useState<ReadonlySet<string>>(NONE);
  const [ownCharacters, setOwnCharacters] = useState<ReadonlySet<number>>(NONE);

  const basis: OrderBasis = {
    getTextRows: input.getTextRows,
    getCharIdRows: input.getCharIdRows,
    sort,
    episodes: input.externalEpisodeFilter ?? ownEpisodes,
    characters: input.externalCharacterFilter ?? ownCharacters,
    rowCount: input.rowCount,
    resorts,
  };
  const [shown, setShown] = useState(() => ({ basis, rowOrder: orderOf(basis) }));
  let rowOrder = shown.rowOrder;
  if (!sameBasis(shown.basis, basis)) {
    const next = orderOf(basis);
    if (!sameOrder(next, rowOrder)) rowOrder = next;
    setShown({ basis, rowOrder });
  }

  return {
    sort,
    rowOrder,
    toggleSort: (column: number) => setSort((current) => nextSort(current, column)),
    resort: () => setResorts((count) => count + 1),
    ownEpisodes,
    setOwnEpisodes,
    ownCharacters,
    setOwnCharacters,
  };
}
