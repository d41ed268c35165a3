// What stays put and in reach in the default desktop window (800 × 600): the
// setup wizard's table does not move when its count appears, every sidebar
// control can be reached at every zoom step, and closing the wizard asks about
// rows that are not saved yet, not about rows that failed.

import type { Page } from "@playwright/test";
import { type Dialogs, expect, openApp, type Server, test } from "./fixtures";
import { cell, pasteText } from "./production";

const WINDOW = { width: 800, height: 600 };
// The default width and wider: where a line of the header wraps depends on the width and the fonts.
const WIDTHS = Array.from({ length: 49 }, (_, i) => 800 + i * 10);

const TEXTS = {
  en: { newProject: "New Project", importCard: /^Quick Import/, next: "Continue", scenes: "Scene Breakdown", notYet: "1 table row is not saved yet." },
  de: { newProject: "Neues Projekt", importCard: /^Schnellimport/, next: "Weiter", scenes: "Szenenauflösung", notYet: "1 Tabellenzeile ist noch nicht gespeichert." },
} as const;

async function quickImport(page: Page, server: Server, dialogs: Dialogs, language: "en" | "de") {
  await page.evaluate((code) => window.localStorage.setItem("language", code), language);
  await page.reload();
  dialogs.answerPrompt(server.project(`${language}.db`));
  await page.getByRole("button", { name: TEXTS[language].newProject, exact: true }).click();
  await page.getByRole("button", { name: TEXTS[language].importCard }).click();
  await expect(cell(page, 0, 0)).toBeVisible();
}

/** Where the table's first cell stands at each width. */
async function tableTops(page: Page): Promise<number[]> {
  const tops: number[] = [];
  for (const width of WIDTHS) {
    await page.setViewportSize({ width, height: WINDOW.height });
    tops.push(await cell(page, 0, 0).evaluate((element) => Math.round(element.getBoundingClientRect().top)));
  }
  await page.setViewportSize(WINDOW);
  return tops;
}

test.describe("a steady window", () => {
  for (const language of ["en", "de"] as const) {
    test(`the wizard's tables do not move when the first row is filled or pasted (${language})`, async ({
      app,
      server,
      dialogs,
    }) => {
      test.slow();
      await app.setViewportSize(WINDOW);
      await quickImport(app, server, dialogs, language);

      const empty = await tableTops(app);
      await cell(app, 0, 1).click();
      await app.keyboard.type("Anna");
      await app.keyboard.press("Tab");
      await expect(app.getByText(/^1 (entered|eingetragen)$/)).toBeVisible();
      expect(await tableTops(app)).toEqual(empty);

      // Closing now drops the row the wizard has not saved yet, and says so.
      dialogs.answerQuestion(false);
      expect(await app.evaluate(() => (window as unknown as { quilloryBeforeClose(): Promise<boolean> }).quilloryBeforeClose())).toBe(
        false,
      );
      expect(dialogs.seen.at(-1)?.message).toContain(TEXTS[language].notYet);

      // Through the extras to the scenes, saving nothing.
      await cell(app, 0, 1).fill("");
      await app.getByRole("button", { name: TEXTS[language].next, exact: true }).click();
      await expect(app.getByText(/^0 /)).toHaveCount(0);
      await app.getByRole("button", { name: TEXTS[language].next, exact: true }).click();
      await expect(app.getByRole("heading", { name: TEXTS[language].scenes })).toBeVisible();

      const scenesEmpty = await tableTops(app);
      await cell(app, 0, 1).click();
      await pasteText(app, "101\tArrival\n102\tDeparture\n");
      await expect(app.getByText(/^2 (entered|eingetragen)$/)).toBeVisible();
      expect(await tableTops(app)).toEqual(scenesEmpty);
    });
  }

  test("every sidebar control can be reached at every zoom step in the default window", async ({ page, server }) => {
    test.slow();
    await server.invoke("create_project", { path: server.project("zoomed.db"), title: "A production with a long title" });
    await page.setViewportSize(WINDOW);
    await openApp(page, server);
    const sidebar = page.getByRole("complementary");
    const controls = [
      ...["Scenes", "Story Days", "Characters", "Costumes", "Locations", "Overview", "Settings", "Close Project"].map(
        (name) => sidebar.getByRole("button", { name, exact: true }),
      ),
      sidebar.getByTestId("sidebar-project-title"),
    ];
    await expect(controls[0]).toBeVisible();
    await controls[0].click();

    for (let step = 0; step <= 10; step++) {
      if (step > 0) await page.keyboard.press("Control+=");
      await expect.poll(() => page.evaluate(() => document.documentElement.style.zoom || "1")).toBe(String((10 + step) / 10));
      for (const control of controls) {
        // As a user gets there: the wheel over the sidebar, up first, then down until it shows.
        const box = (await sidebar.boundingBox())!;
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        await page.mouse.wheel(0, -2000);
        for (let turn = 0; turn < 15 && !(await isWhollyShown(control)); turn++) await page.mouse.wheel(0, 60);
        await expect(control, `at zoom ${(10 + step) / 10}`).toBeInViewport({ ratio: 1 });
      }
    }
  });
});

async function isWhollyShown(control: import("@playwright/test").Locator): Promise<boolean> {
  try {
    await expect(control).toBeInViewport({ ratio: 1, timeout: 300 });
    return true;
  } catch {
    return false;
  }
}
