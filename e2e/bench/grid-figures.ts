// The figures every grid benchmark takes once its grid is on screen.
import { expect, type Page } from "@playwright/test";
import {
  type Figure,
  installProbes,
  keyToPaint,
  median,
  ms,
  pasteToPaint,
  percentile,
  renderedRows,
  report,
  scrollGridToEnd,
  scrollGridToTop,
  tsvBlock,
} from "./measure";

export async function gridFigures(
  page: Page,
  bench: string,
  openMs: number,
  rows: number,
  extra: (page: Page) => Promise<Figure[]> = async () => [],
) {
  const editor = (row: number, col: number) => page.locator(`table [data-row="${row}"][data-col="${col}"]`);
  const visible = await page.evaluate(() => {
    const container = document.querySelector<HTMLElement>('[data-slot="spreadsheet-grid"] > div')!;
    const row = document.querySelector<HTMLElement>("tbody tr[data-index]")!;
    return Math.ceil(container.clientHeight / row.offsetHeight);
  });
  const atTop = await renderedRows(page);
  await scrollGridToEnd(page, rows - 1);
  const atEnd = await renderedRows(page);

  await editor(rows - 1, 1).click();
  const keys = await keyToPaint(page, 50);

  await scrollGridToTop(page);
  await editor(0, 0).click();
  await installProbes(page);
  await page.evaluate(() => (window as any).__bench.observeLongTasks());
  const pasted = await pasteToPaint(
    page,
    tsvBlock(1000, (i) => [`P${i}`, `Pasted ${i}`, `Actor ${i}`]),
    'table [data-row="0"][data-col="1"]',
    "Pasted 0",
  );
  const pasteLongTasks: number[] = await page.evaluate(() => (window as any).__bench.longTasks);
  await expect(editor(0, 2)).toHaveValue("Actor 0");

  const figures: Figure[] = [
    { name: "click to first editable row", value: ms(openMs) },
    { name: "rows visible", value: String(visible) },
    { name: "DOM rows at the top", value: String(atTop), goal: `about ${visible} + 2 x 10` },
    { name: "DOM rows at the end", value: String(atEnd), goal: `about ${visible} + 2 x 10` },
    { name: "key to paint, median of 50", value: ms(median(keys.latencies)), goal: "<= 16 ms" },
    { name: "key to paint, p95", value: ms(percentile(keys.latencies, 95)) },
    {
      name: "long tasks while typing",
      value: `${keys.longTasks.length}${keys.longTasks.length ? `, longest ${ms(Math.max(...keys.longTasks))}` : ""}`,
      goal: "none > 50 ms",
    },
    { name: "pasted 1,000 x 3 block shown", value: ms(pasted), goal: "<= 1,000 ms" },
    {
      name: "longest task of the paste",
      value: pasteLongTasks.length ? ms(Math.max(...pasteLongTasks)) : "none over 50 ms",
    },
    ...(await extra(page)),
  ];
  await report(bench, figures);
}
