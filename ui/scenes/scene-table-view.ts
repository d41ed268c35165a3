// Which rows the scene table shows, and in which order: the episode and
// character filters, then the sort of one column. Rows without a scene number
// stay at the end whatever the direction. The keys are worked out once per
// row, so sorting thousands of rows stays well within a frame or two.

import { sceneCol } from "./scene-table-columns";

export interface SceneSort {
  column: number;
  direction: "asc" | "desc";
}

export interface SceneRowFilters {
  episodes: ReadonlySet<string>;
  characters: ReadonlySet<number>;
}

/**
 * A click on a sortable header: the scene number always sorts ascending (again);
 * any other column goes from not sorted to ascending, descending and back.
 */
export function nextSort(current: SceneSort | null, column: number): SceneSort | null {
  if (column === sceneCol.sceneNum) return { column, direction: "asc" };
  if (current?.column !== column) return { column, direction: "asc" };
  return current.direction === "asc" ? { column, direction: "desc" } : null;
}

const collator = new Intl.Collator();

type Run = { text: string; number: number | null };
const RUNS = /(\d+|\D+)/g;

/** The runs of digits and of other characters, the digit runs also as numbers. */
function naturalKey(text: string): Run[] {
  return (text.match(RUNS) ?? []).map((run) => ({ text: run, number: /^\d/.test(run) ? parseInt(run, 10) : null }));
}

const NO_RUN: Run = { text: "", number: null };

/** The natural order of the interface (digit runs as numbers, the rest by the locale), over prepared keys. */
function compareNatural(a: readonly Run[], b: readonly Run[]): number {
  const length = Math.max(a.length, b.length);
  for (let i = 0; i < length; i++) {
    const runA = a[i] ?? NO_RUN;
    const runB = b[i] ?? NO_RUN;
    if (runA.number !== null && runB.number !== null) {
      const difference = runA.number - runB.number;
      if (difference !== 0) return difference;
      continue;
    }
    const byText = collator.compare(runA.text, runB.text);
    if (byText !== 0) return byText;
  }
  return 0;
}

/** Blank last (in ascending order); both blank equal. */
function blankLast(a: string, b: string, compare: () => number): number {
  if (a === "" || b === "") return a === b ? 0 : a === "" ? 1 : -1;
  return compare();
}

const leadingNumber = (text: string) => {
  const match = /^\d+/.exec(text);
  return match ? parseInt(match[0], 10) : null;
};

interface RowKey {
  text: string;
  lower: string;
  runs?: Run[];
  episodeRuns?: Run[];
  detail?: string;
}

/** What a column compares, prepared from a row once. */
function sortKey(cells: readonly string[], column: number): RowKey {
  const text = (cells[column] ?? "").trim();
  switch (column) {
    case sceneCol.episode:
      return { text, lower: "", runs: naturalKey(text) };
    case sceneCol.sceneNum: {
      const episode = (cells[sceneCol.episode] ?? "").trim();
      return { text: episode, lower: "", episodeRuns: naturalKey(episode), runs: naturalKey(cells[sceneCol.sceneNum] ?? "") };
    }
    case sceneCol.location:
      return { text, lower: text.toLowerCase(), detail: (cells[sceneCol.locDetail] ?? "").trim().toLowerCase() };
    default:
      return { text, lower: text.toLowerCase() };
  }
}

/** Two rows by one column, in ascending sense. */
function compareKeys(column: number, a: RowKey, b: RowKey): number {
  switch (column) {
    case sceneCol.episode:
      return blankLast(a.text, b.text, () => compareNatural(a.runs!, b.runs!));
    case sceneCol.sceneNum:
      // Scenes without an episode last, then episodes and scene numbers in natural order.
      if (a.text !== b.text) {
        if (a.text === "") return 1;
        if (b.text === "") return -1;
        const byEpisode = compareNatural(a.episodeRuns!, b.episodeRuns!);
        if (byEpisode !== 0) return byEpisode;
      }
      return compareNatural(a.runs!, b.runs!);
    case sceneCol.location:
      return collator.compare(a.lower, b.lower) || collator.compare(a.detail!, b.detail!);
    case sceneCol.storyDay:
      return blankLast(a.text, b.text, () => {
        const numberA = leadingNumber(a.text);
        const numberB = leadingNumber(b.text);
        if (numberA !== null && numberB !== null) return numberA - numberB;
        return collator.compare(a.text, b.text);
      });
    default:
      return blankLast(a.lower, b.lower, () => collator.compare(a.lower, b.lower));
  }
}

/** Two rows as the table sorts them by a column (ascending), for tests and callers with two rows at hand. */
export function compareSceneRows(column: number, a: readonly string[], b: readonly string[]): number {
  return compareKeys(column, sortKey(a, column), sortKey(b, column));
}

const hasNumber = (cells: readonly string[] | undefined) => (cells?.[sceneCol.sceneNum] ?? "").trim() !== "";

/**
 * The data indexes to show, in display order; undefined (the data order) when
 * no filter is in force and nothing is sorted.
 */
export function sceneRowOrder(
  rows: readonly (readonly string[])[],
  charIdRows: readonly (readonly number[])[],
  sort: SceneSort | null,
  filters: SceneRowFilters,
): number[] | undefined {
  const { episodes, characters } = filters;
  if (!sort && episodes.size === 0 && characters.size === 0) return undefined;
  const shown: number[] = [];
  for (let row = 0; row < rows.length; row++) {
    if (episodes.size > 0) {
      const episode = (rows[row][sceneCol.episode] ?? "").trim();
      if (episode !== "" && !episodes.has(episode)) continue;
    }
    if (characters.size > 0 && !(charIdRows[row] ?? []).some((id) => characters.has(id))) continue;
    shown.push(row);
  }
  if (!sort) return shown;

  const numbered = shown.filter((row) => hasNumber(rows[row]));
  const blank = shown.filter((row) => !hasNumber(rows[row]));
  const keys = new Map(numbered.map((row) => [row, sortKey(rows[row], sort.column)]));
  const sign = sort.direction === "asc" ? 1 : -1;
  numbered.sort((a, b) => sign * compareKeys(sort.column, keys.get(a)!, keys.get(b)!));
  return [...numbered, ...blank];
}

/** Same indexes in the same order (both absent counts as the same). */
export function sameOrder(a: readonly number[] | undefined, b: readonly number[] | undefined): boolean {
  if (a === undefined || b === undefined) return a === b;
  return a.length === b.length && a.every((row, i) => row === b[i]);
}

/** The distinct trimmed episodes of the rows, blank ones left out, in natural order. */
export function tableEpisodes(rows: readonly (readonly string[])[]): string[] {
  const episodes = new Set<string>();
  for (const cells of rows) {
    const episode = (cells[sceneCol.episode] ?? "").trim();
    if (episode) episodes.add(episode);
  }
  const keyed = [...episodes].map((episode) => ({ episode, runs: naturalKey(episode) }));
  return keyed.sort((a, b) => compareNatural(a.runs, b.runs)).map(({ episode }) => episode);
}
