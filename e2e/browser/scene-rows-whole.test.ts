// A row of the scene table is in the file whole or not at all, whenever the
// page goes: scene numbers typed at full speed down the Scene # column, the tab
// reloaded at once and the browser's question answered with Leave. Any second
// write of a new row is held back, so the page always goes between the first
// write of the first row and whatever would follow it.

import type { Route } from "@playwright/test";
import { expect, type Server, test } from "./fixtures";
import { cell } from "./production";
import { listScenes, openProduction } from "./scene-builders";

const NUM = 1;
const TYPED = Array.from({ length: 10 }, (_, i) => String(101 + i));

/** The scenes as number and descriptor, now and after the project is opened again. */
async function storedTwice(server: Server) {
  const rows = async () => (await listScenes(server)).map((s) => ({ number: s.scene_number, title: s.title }));
  const now = await rows();
  await server.invoke("close_project");
  await server.invoke("open_project", { path: server.project("production.db") });
  return { now, reopened: await rows() };
}

test("scene numbers typed down the table and the tab reloaded at once leave no blank scene", async ({
  page,
  server,
  dialogs,
}) => {
  await openProduction(page, server, {});
  // The write that would fill a new scene after its insertion never reaches the backend.
  const held: Route[] = [];
  await page.route("**/invoke/update_scene", (route) => void held.push(route));
  const firstRowWritten = page.waitForResponse((response) => response.url().includes("/invoke/insert_scene_after"));

  await cell(page, 0, NUM).click();
  for (const number of TYPED) {
    await page.keyboard.type(number);
    await page.keyboard.press("Enter");
  }
  await firstRowWritten;
  dialogs.answerQuestion(true); // "Leave"
  await page.evaluate(() => location.reload());
  await expect(page.locator("[data-view]")).toHaveCount(1);

  const { now, reopened } = await storedTwice(server);
  for (const scenes of [now, reopened]) {
    expect(scenes.filter((scene) => scene.number.trim() === "")).toEqual([]);
    // Each row that is there holds what was typed, in the order typed.
    const numbers = scenes.map((scene) => scene.number);
    expect(numbers.length).toBeGreaterThan(0);
    expect(numbers).toEqual(TYPED.filter((number) => numbers.includes(number)));
  }
  expect(reopened).toEqual(now);
  await Promise.all(held.map((route) => route.abort("failed").catch(() => undefined)));
});
