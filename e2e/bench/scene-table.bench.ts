// The scene table on the large production of bench/ (5,000 scenes, 500
// characters, 25,000 memberships) in Chromium over quillory-serve: opening it,
// the rows in the page, typing, leaving a row until its save is answered,
// sorting, and the character picker. Each time is taken in the page, from the
// event to the frame that shows its result.
//
// The production is written once by build/bench/quillory-generate into
// QUILLORY_BENCH_PROJECT (default /dev/shm/quillory-scene-table.db) and
// copied for every run, since opening a project may bring it up to date.
//   cd e2e && BENCH_SKIP_BUILD=1 npx playwright test -c bench/playwright.config.ts scene-table.bench

import fs from "node:fs";
import os from "node:os";
import type { Page } from "@playwright/test";
import { expect, openApp, test } from "../browser/fixtures";
import {
  clickToPaint,
  type Figure,
  installProbes,
  keyToPaint,
  largeProduction,
  median,
  ms,
  percentile,
  renderedRows,
  report,
  scrollGridToEnd,
  scrollGridToTop,
} from "./measure";

const cached = process.env.QUILLORY_BENCH_PROJECT ?? "/dev/shm/quillory-scene-table.db";
const SCENES = 5000;
/** The rows of the table: every scene and five empty rows to type new ones into. */
const TABLE_ROWS = SCENES + 5;
const ROUNDS = 5;

const editor = (row: number, col: number) => `table [data-row="${row}"][data-col="${col}"]`;
const sidebar = (page: Page, name: string) => page.locator("aside").getByRole("button", { name, exact: true });
const fmtRounds = (values: number[]) => `${ms(median(values))} (fastest ${ms(Math.min(...values))}, ${values.length} rounds)`;

/** Every answered update_scene, by the page's clock, so a save can be timed from the press that left its row. */
function watchSaves() {
  const w = window as unknown as { __saves: number[]; fetch: typeof fetch };
  w.__saves = [];
  const plain = w.fetch.bind(window);
  w.fetch = async (...args: Parameters<typeof fetch>) => {
    const response = await plain(...args);
    if (String(args[0]).includes("/invoke/update_scene")) w.__saves.push(performance.now());
    return response;
  };
}

/** From the press on `target` to the answer of the update_scene it set off. */
async function leaveToSave(page: Page, targetSelector: string): Promise<number> {
  const before = await page.evaluate(() => (window as unknown as { __saves: number[] }).__saves.length);
  await page.evaluate(() => {
    const w = window as unknown as { __pressed: number };
    window.addEventListener("pointerdown", (event) => (w.__pressed = event.timeStamp), { capture: true, once: true });
  });
  await page.locator(targetSelector).click();
  await page.waitForFunction((count) => (window as unknown as { __saves: number[] }).__saves.length > count, before);
  return page.evaluate((count) => {
    const w = window as unknown as { __saves: number[]; __pressed: number };
    return w.__saves[count] - w.__pressed;
  }, before);
}

test.afterAll(() => {
  console.log(`${os.availableParallelism()} cores (${os.cpus()[0]?.model ?? "unknown CPU"}), load ${os.loadavg()[0].toFixed(1)}`);
});

test("scene table on the large production", async ({ page, server }) => {
  test.setTimeout(15 * 60_000);
  const project = server.project("large.db");
  fs.copyFileSync(largeProduction(cached), project);
  await server.writeSettings({
    last_opened_path: project,
    recent_projects: [{ path: project, title: "Large", last_opened_at: "1700000000" }],
  });
  await page.addInitScript(watchSaves);
  await openApp(page, server);
  await expect(page.locator(editor(0, 1))).toBeVisible({ timeout: 60_000 });
  const figures: Figure[] = [];

  // Opening: from the start screen with every cached read gone (closing the
  // project clears the cache), and from another view with the reads cached.
  const cold: number[] = [];
  for (let round = 0; round < 3; round++) {
    await page.getByRole("button", { name: "Close Project" }).click();
    await expect(page.getByTestId("recent-project").first()).toBeVisible();
    cold.push(await clickToPaint(page, page.getByTestId("recent-project").first().getByRole("button").first(), editor(0, 1)));
  }
  const warm: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    await sidebar(page, "Settings").click();
    await expect(page.getByRole("heading", { name: "Settings" })).toBeVisible();
    warm.push(await clickToPaint(page, sidebar(page, "Scenes"), editor(0, 1)));
  }
  figures.push(
    { name: "recent-project click to the first editable row, cache empty", value: fmtRounds(cold), goal: "<= 1,500 ms" },
    { name: "Scenes click (from Settings) to the first editable row", value: fmtRounds(warm), goal: "<= 1,500 ms" },
  );

  // Only the rows near the visible part are in the page, also at the end.
  const visible = await page.evaluate(() => {
    const container = document.querySelector<HTMLElement>('[data-slot="spreadsheet-grid"] > div')!;
    const row = document.querySelector<HTMLElement>("tbody tr[data-index]")!;
    return Math.ceil(container.clientHeight / row.offsetHeight);
  });
  const atTop = await renderedRows(page);
  await scrollGridToEnd(page, TABLE_ROWS - 1);
  const atEnd = await renderedRows(page);
  await scrollGridToTop(page);
  figures.push({ name: "rows visible / in the page at the top / at the end", value: `${visible} / ${atTop} / ${atEnd}`, goal: "visible + 2 x 10" });

  // Typing into a descriptor cell.
  await page.locator(editor(3, 2)).click();
  await page.keyboard.press("End");
  const keys = await keyToPaint(page, 50);
  figures.push(
    { name: "key to paint, median of 50", value: ms(median(keys.latencies)), goal: "<= 16 ms" },
    { name: "key to paint, p95", value: ms(percentile(keys.latencies, 95)) },
    {
      name: "long tasks while typing",
      value: `${keys.longTasks.length}${keys.longTasks.length ? `, longest ${ms(Math.max(...keys.longTasks))}` : ""}`,
    },
  );

  // Leaving an edited row: from the press in another row to the answer of the row's update_scene.
  const saves: number[] = [];
  for (let round = 0; round < ROUNDS + 2; round++) {
    // Between two rows in view: a click on a row out of view would scroll first.
    const [row, next] = round % 2 ? [6, 3] : [3, 6];
    await page.locator(editor(row, 8)).click();
    await page.keyboard.type(` bench ${round}`);
    saves.push(await leaveToSave(page, editor(next, 2)));
  }
  figures.push({ name: "leaving an edited row to its save answered (get_scene + update_scene)", value: fmtRounds(saves), goal: "<= 50 ms" });

  // Sorting all rows by a column, both ways; typing into a sorted table never moves rows.
  // By its label: a header's accessible name also holds its collapse handle's label.
  const header = (name: string) => page.locator(`th > span[title="${name}"]`);
  const sorts: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    sorts.push(await clickToPaint(page, header("Story Day"), 'th[aria-sort="ascending"]'));
    sorts.push(await clickToPaint(page, header("Story Day"), 'th[aria-sort="descending"]'));
    await header("Story Day").click();
    await expect(page.locator("th[aria-sort]")).toHaveCount(0);
    sorts.push(await clickToPaint(page, header("Location"), 'th[aria-sort="ascending"]'));
    await header("Location").click();
    await header("Location").click();
    await expect(page.locator("th[aria-sort]")).toHaveCount(0);
  }
  figures.push({ name: `sorting ${TABLE_ROWS.toLocaleString("en")} rows (story day asc/desc, location)`, value: fmtRounds(sorts), goal: "<= 150 ms" });

  await clickToPaint(page, header("Scene #"), 'th[aria-sort="ascending"]');
  const firstShown = () => page.locator('tbody tr[data-index="0"] [data-col="1"]').first().getAttribute("data-row");
  const before = await firstShown();
  await page.locator('tbody tr[data-index="0"] [data-col="1"]').first().click();
  await page.keyboard.press("End");
  await page.keyboard.type("999");
  await page.keyboard.press("Tab");
  const whileInRow = await firstShown();
  figures.push({ name: "rows moved while typing into a sorted table", value: whileInRow === before ? "none" : "moved", goal: "none" });
  await header("Scene #").click();

  // The character picker of a principals cell, over 500 characters.
  const pickers: number[] = [];
  for (let round = 0; round < ROUNDS + 2; round++) {
    const add = page.locator(`[data-character-cell="6"][data-cell-row="${round + 1}"]`).getByRole("button", { name: "Add" });
    await installProbes(page);
    pickers.push(await clickToPaint(page, add, '[role="dialog"] [role="option"]'));
    await page.keyboard.press("Escape");
    await expect(page.getByRole("dialog")).toHaveCount(0);
  }
  figures.push({ name: "character picker opening with 500 characters", value: fmtRounds(pickers), goal: "<= 100 ms" });

  await report("scene-table", figures);
});
