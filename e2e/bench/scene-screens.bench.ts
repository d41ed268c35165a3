// Times the scene screens on the large production of bench/ (5,000 scenes,
// 500 characters, 25,000 memberships) in Chromium over quillory-serve. Each
// figure is taken inside the page, from the click to the first frame that
// shows the result, so the test runner's round trips are not in it.
//
// The production is written once by build/bench/quillory-generate into
// QUILLORY_BENCH_PROJECT (default /dev/shm/quillory-scene-screens.db) and
// copied for every run, since opening a project may bring it up to date.

import fs from "node:fs";
import os from "node:os";
import type { Page } from "@playwright/test";
import { expect, openApp, test } from "../browser/fixtures";
import { largeProduction } from "./measure";

const cached = process.env.QUILLORY_BENCH_PROJECT ?? "/dev/shm/quillory-scene-screens.db";
const ROUNDS = 7;

/**
 * Runs `start` in the page, then waits for the first frame after `done` holds;
 * returns the milliseconds in between. Both are page-side expressions.
 */
async function timeInPage(page: Page, start: string, done: string): Promise<number> {
  return page.evaluate(
    async ({ start, done }) => {
      const run = new Function(start) as () => void;
      const ready = new Function(`return (${done});`) as () => boolean;
      const t0 = performance.now();
      run();
      await new Promise<void>((resolve) => {
        const tick = () => (ready() ? requestAnimationFrame(() => setTimeout(resolve, 0)) : requestAnimationFrame(tick));
        tick();
      });
      return performance.now() - t0;
    },
    { start, done },
  );
}

// Tabs switch on the mouse press, not on the click.
const pressTab = (value: string) =>
  `document.querySelector('[role="tab"][id$="-trigger-${value}"]').dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }))`;
const navClick = (name: string) =>
  `[...document.querySelectorAll("aside button")].find((b) => b.textContent.trim() === ${JSON.stringify(name)}).click()`;
const count = (selector: string) => `document.querySelectorAll(${JSON.stringify(selector)}).length`;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fmt = (ms: number) => `${Math.round(ms)} ms`;
// On a shared machine the fastest round shows what the page itself costs.
const fmtRounds = (values: number[]) => `${fmt(median(values))} (fastest ${fmt(Math.min(...values))})`;

const figures: [string, string][] = [];
const report = (what: string, value: string) => {
  figures.push([what, value]);
  console.log(`${what}: ${value}`);
};

test.afterAll(() => {
  console.log(`\n${os.availableParallelism()} cores (${os.cpus()[0]?.model ?? "unknown CPU"}), load ${os.loadavg()[0].toFixed(1)}`);
  for (const [what, value] of figures) console.log(`| ${what} | ${value} |`);
});

test("scene screens on the large production", async ({ page, server }) => {
  const project = server.project("large.db");
  fs.copyFileSync(largeProduction(cached), project);
  await server.writeSettings({ last_opened_path: project });
  await openApp(page, server);
  await expect(page.locator('[data-view="scenes"]')).toBeVisible();

  // The scene list: from the sidebar's Scenes click (coming from Settings)
  // through the list tab's click, made as soon as the tab is there.
  const listRounds: number[] = [];
  const listTabRounds: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    await page.evaluate(navClick("Settings"));
    await expect(page.getByRole("heading", { name: "Settings" })).toBeVisible();
    listRounds.push(
      await page.evaluate(
        async ({ nav }) => {
          const t0 = performance.now();
          new Function(nav)();
          const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
          let tab: HTMLElement | undefined;
          while (!(tab = [...document.querySelectorAll<HTMLElement>('[role="tab"]')].find((t) => t.textContent === "Scenes")))
            await frame();
          tab.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));
          while (!document.querySelector('[data-testid="scene-list"] .group')) await frame();
          await frame();
          await new Promise((resolve) => setTimeout(resolve, 0));
          return performance.now() - t0;
        },
        { nav: navClick("Scenes") },
      ),
    );
    // The tab alone, with the scenes already read by the screen.
    await page.getByRole("tab", { name: "Table" }).click();
    listTabRounds.push(await timeInPage(page, pressTab("list"), count('[data-testid="scene-list"] .group')));
  }
  report("Scenes click to the first scene-list row (median of 7)", fmtRounds(listRounds));
  report("List tab click to the first row, scenes already read (median of 7)", fmtRounds(listTabRounds));

  // Only the lines near the visible part are on the page, also at the end of 5,000.
  await page.getByRole("tab", { name: "Scenes" }).click();
  const rowsAtTop = await page.evaluate(count('[data-testid="scene-list"] .group'));
  const toEnd = await timeInPage(
    page,
    `const list = document.querySelector('[data-testid="scene-list"]'); list.scrollTop = list.scrollHeight;`,
    `document.querySelector('[data-testid="scene-list"] [data-index="4999"]') !== null`,
  );
  const rowsAtEnd = await page.evaluate(count('[data-testid="scene-list"] .group'));
  report("Scene-list rows on the page, at the top / at the end", `${rowsAtTop} / ${rowsAtEnd}`);
  report("Scroll to the last of 5,000 scenes until it is drawn", fmt(toEnd));

  // The edit form of one scene, and its character picker over 500 characters.
  const formOpen = await timeInPage(
    page,
    `document.querySelectorAll('[data-testid="scene-list"] .group')[3].click()`,
    `document.querySelector('[data-testid="scene-edit-form"]') !== null`,
  );
  report("Scene-list row click to its edit form", fmt(formOpen));
  const pickerRounds: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    const add = page.getByTestId("scene-edit-form").getByRole("button", { name: "Add", exact: true });
    await expect(add).toBeVisible();
    pickerRounds.push(
      await timeInPage(
        page,
        `[...document.querySelectorAll('[data-testid="scene-edit-form"] button')].find((b) => b.textContent.trim() === "Add").click()`,
        `${count('[role="dialog"] [role="option"]')} > 0`,
      ),
    );
    // the list renders the entries in view; the last one is reached by scrolling
    await expect(page.getByRole("dialog", { name: "Characters" }).getByRole("option").first()).toBeVisible();
    await page.keyboard.press("Escape");
    await expect(page.getByRole("dialog", { name: "Characters" })).toHaveCount(0);
  }
  report("Character picker opening with 500 characters (median of 7)", fmtRounds(pickerRounds));
  await page.getByTestId("scene-edit-form").getByRole("button", { name: "Add", exact: true }).click();
  const picker = page.getByRole("dialog", { name: "Characters" });
  report("Picker entries on the page", String(await picker.getByRole("option").count()));
  await picker.getByRole("listbox").evaluate((list) => (list.scrollTop = list.scrollHeight));
  await expect(picker.getByRole("option", { name: /stuntdouble/ }).last()).toBeVisible();
  await page.keyboard.press("Escape");
  await page.getByTestId("scene-edit-form").getByRole("button", { name: "Cancel" }).click();

  // The story-day screen: 40 days, each with its scene count.
  const dayRounds: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    await page.evaluate(navClick("Settings"));
    await expect(page.getByRole("heading", { name: "Settings" })).toBeVisible();
    dayRounds.push(await timeInPage(page, navClick("Story Days"), `${count('[data-testid="story-day-card"]')} >= 40`));
  }
  report("Story Days click to all 40 day cards (median of 7)", fmtRounds(dayRounds));
  const openDay = await timeInPage(
    page,
    `document.querySelector('[data-testid="story-day-card"] [data-slot="collapsible-trigger"]').click()`,
    `document.querySelector('[data-testid="scene-chip"]') !== null`,
  );
  report("Opening one day's scene chips", fmt(openDay));

  // From the start screen, with every cached read gone (closing clears the
  // cache): opening the project straight into the scene list, and into the
  // story days.
  const coldList: number[] = [];
  const coldDays: number[] = [];
  for (let round = 0; round < 3; round++) {
    for (const [target, into] of [
      ["list", coldList],
      ["days", coldDays],
    ] as const) {
      await page.getByRole("button", { name: "Close Project" }).click();
      await expect(page.getByTestId("recent-project").first()).toBeVisible();
      into.push(
        await page.evaluate(
          async ({ target, navDays }) => {
            const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
            const t0 = performance.now();
            document.querySelector<HTMLElement>('[data-testid="recent-project"] button')!.click();
            if (target === "list") {
              let tab: Element | null;
              while (!(tab = document.querySelector('[role="tab"][id$="-trigger-list"]'))) await frame();
              tab.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));
              while (!document.querySelector('[data-testid="scene-list"] .group')) await frame();
            } else {
              while (!document.querySelector("aside button")) await frame();
              new Function(navDays)();
              while (document.querySelectorAll('[data-testid="story-day-card"]').length < 40) await frame();
            }
            await frame();
            await new Promise((resolve) => setTimeout(resolve, 0));
            return performance.now() - t0;
          },
          { target, navDays: navClick("Story Days") },
        ),
      );
    }
  }
  report("Recent-project click to the first scene-list row, cache empty (median of 3)", fmtRounds(coldList));
  report("Recent-project click to all 40 day cards, cache empty (median of 3)", fmtRounds(coldDays));

  // The locations screen (300 locations, 900 details) and the overview.
  await page.evaluate(navClick("Settings"));
  await expect(page.getByRole("heading", { name: "Settings" })).toBeVisible();
  const locations = await timeInPage(page, navClick("Locations"), `${count('[data-testid="location-block"]')} >= 300`);
  report("Locations click to all 300 location blocks", fmt(locations));
  await page.evaluate(navClick("Settings"));
  await expect(page.getByRole("heading", { name: "Settings" })).toBeVisible();
  const overview = await timeInPage(page, navClick("Overview"), `document.querySelector('[data-testid="overview-scene"]') !== null`);
  report("Overview click to the first scene line", fmt(overview));
  report("Overview lines on the page", String(await page.evaluate(count('[data-testid="overview-scene"]'))));
});
