// Failures of the tables' saves stay where the user can see them: across a
// tab switch, after the row is gone, and nothing cleared shows as kept.

import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";
import { holdCommand } from "./held-commands";
import { cell, newProduction, openCharacters, principals } from "./production";
import { listScenes, openProduction, sceneCharacterNames } from "./scene-builders";

const errorStrip = (page: Page) => page.getByRole("alert");

test("a save that fails after its row was deleted and its table has gone shows in the next table of the list", async ({
  app,
  server,
  dialogs,
}) => {
  await newProduction(app, server, dialogs);
  await openCharacters(app);
  const save = await holdCommand(app, "upsert_character", { fail: "Database error: disk I/O error" });
  await cell(app, 0, 1).click();
  await app.keyboard.type("Typo");
  await cell(app, 2, 1).click();
  await save.reached;
  await app.locator('tbody tr[data-index="0"]').hover();
  await app.locator('[data-row-delete="0"]').click();
  await expect(cell(app, 0, 1)).toHaveValue("");
  await app.getByRole("tab", { name: "Extras" }).click();
  await expect(app.getByRole("columnheader", { name: "Description" })).toBeVisible();
  save.release();
  await app.getByRole("tab", { name: "Principals" }).click();
  await expect(errorStrip(app)).toHaveText("Save failed: Database error: disk I/O error");
  expect(await principals(server)).toEqual([]);
});

test.describe("scene table", () => {
  test("a row whose character could not be assigned is shown unsaved with that failure after a tab switch, and saved once it can be", async ({
    page,
    server,
  }) => {
    await openProduction(page, server, {
      characters: [{ character_name: "Anna", role_number: "1" }],
      scenes: [{ scene_number: "1" }],
    });
    const assign = await holdCommand(page, "assign_character_to_scene", { fail: "Database error: database is locked" });
    assign.release();
    const characters = page.locator('[data-character-cell="6"][data-cell-row="0"]');
    await characters.getByRole("button", { name: "Add" }).click();
    const picker = page.getByRole("dialog", { name: "Characters" });
    await picker.getByRole("option", { name: /Anna/ }).click();
    await page.keyboard.press("Escape");
    await expect(errorStrip(page)).toHaveText("Row 1: Save failed: Database error: database is locked");

    await page.getByRole("tab", { name: "Scenes" }).click();
    await page.getByRole("tab", { name: "Table" }).click();
    await expect(errorStrip(page)).toHaveText("Row 1: Save failed: Database error: database is locked");
    await expect(characters).toContainText("Anna");

    await page.unroute("**/invoke/assign_character_to_scene");
    await cell(page, 0, 2).click();
    await cell(page, 1, 2).click();
    const [scene] = await listScenes(server);
    await expect.poll(() => sceneCharacterNames(server, scene.id)).toEqual(["Anna"]);
    await expect(errorStrip(page)).toHaveCount(0);
  });

  test("clearing the shorthand of a saved scene clears its interior/exterior value and its time of day", async ({ page, server }) => {
    await openProduction(page, server, { scenes: [{ scene_number: "1", int_ext: "EXT", time_of_day: "NIGHT", title: "Pier" }] });
    const shorthand = cell(page, 0, 3);
    await expect(shorthand).toHaveValue("EXT/NIGHT");
    await shorthand.click();
    await page.keyboard.press("Control+A");
    await page.keyboard.press("Backspace");
    await cell(page, 1, 2).click();
    await expect
      .poll(async () => (await listScenes(server)).map((s) => [s.int_ext, s.time_of_day, s.title]))
      .toEqual([[null, null, "Pier"]]);
  });
});

test("the setup wizard's last step does not finish when a row became unsaveable while its save waited", async ({ app, server, dialogs }) => {
  dialogs.answerPrompt(server.project("show.db"));
  await app.getByRole("button", { name: "New Project" }).click();
  await app.getByRole("button", { name: /^Quick Import/ }).click();
  await app.getByRole("button", { name: "Continue" }).click();
  await expect(app.getByRole("heading", { name: "Background & Stunts" })).toBeVisible();
  await app.getByRole("button", { name: "Continue" }).click();
  const step = app.getByRole("heading", { name: "Scene Breakdown" });
  await expect(step).toBeVisible();

  // rows save as they are left: the first one's save is held, and save-all waits behind it
  const insert = await holdCommand(app, "insert_scene_after");
  await cell(app, 0, 1).click();
  await app.keyboard.type("1");
  await cell(app, 1, 1).click();
  await insert.reached;
  await app.keyboard.type("2");
  await app.getByRole("button", { name: "Finish" }).click();
  await cell(app, 1, 3).click();
  await app.keyboard.type("zz");
  await cell(app, 2, 1).click();
  insert.release();

  await expect(errorStrip(app)).toHaveText(/^Row 2: Expected X\/Y format/);
  await expect(app.getByRole("button", { name: "Finish" })).toBeEnabled();
  await expect(step).toBeVisible();
  expect((await listScenes(server)).map((s) => s.scene_number)).toEqual(["1"]);

  await cell(app, 1, 3).fill("I/T");
  await app.getByRole("button", { name: "Finish" }).click();
  await expect(app.getByRole("button", { name: "Close Project" })).toBeVisible();
  expect((await listScenes(server)).map((s) => [s.scene_number, s.int_ext])).toEqual([
    ["1", null],
    ["2", "INT"],
  ]);
});
