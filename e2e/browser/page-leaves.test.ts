// The tab goes without the browser's "leave this page?" question (the browser
// closes it without asking): what the page holds still goes out as it goes.

import type { Page } from "@playwright/test";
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

// A tab switched away from, or a window minimised, may be discarded later
// without any further event: hiding is the last moment the page is sure of.
// Headless Chromium never hides a page, so the change is announced as the
// browser announces it.
async function setVisibility(page: Page, state: DocumentVisibilityState): Promise<void> {
  await page.evaluate((visibility) => {
    Object.defineProperty(document, "visibilityState", { value: visibility, configurable: true });
    Object.defineProperty(document, "hidden", { value: visibility === "hidden", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, state);
}

test("a page hidden sends the cell being typed, and typing on after it comes back keeps going", async ({ page, server }) => {
  await openProduction(page, server, { scenes: [{ scene_number: "1" }] });
  await cell(page, 0, TITLE).click();
  await page.keyboard.type("Typed before");
  await setVisibility(page, "hidden");
  await expect.poll(async () => (await listScenes(server))[0].title).toBe("Typed before");

  await setVisibility(page, "visible");
  await page.keyboard.type(" and after");
  await page.keyboard.press("Enter");
  await expect.poll(async () => (await listScenes(server))[0].title).toBe("Typed before and after");
});
