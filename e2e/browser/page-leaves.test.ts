// The tab goes without the browser's "leave this page?" question (the browser
// closes it without asking): what the page holds still goes out as it goes.

import { expect, test } from "./fixtures";
import { cell } from "./production";
import { listScenes, openProduction } from "./scene-builders";

const TITLE = 2;

test("a tab closed without the browser's question still sends the cell being typed", async ({ page, server }) => {
  await openProduction(page, server, { scenes: [{ scene_number: "1" }] });
  await cell(page, 0, TITLE).click();
  await page.keyboard.type("Typed as the tab went");
  // Closed as the browser closes a tab it does not ask about: no beforeunload, only pagehide.
  await page.close();
  await expect.poll(async () => (await listScenes(server))[0].title).toBe("Typed as the tab went");
});
