import type { Page } from "@playwright/test";
import { type Dialogs, expect, openApp, type Server, test } from "./fixtures";
import { cell, extras, pasteText, principals } from "./production";
import { listScenes, listStoryDays, sceneCharacterNames } from "./scene-builders";

/** "New Project" with the save dialog answered; the wizard's first page is shown. */
async function newProject(page: Page, server: Server, dialogs: Dialogs, name = "show.db") {
  dialogs.answerPrompt(server.project(name));
  await page.getByRole("button", { name: /^(New Project|Neues Projekt)$/ }).click();
}

const characterCell = (page: Page, row: number, col: 6 | 7) =>
  page.locator(`[data-character-cell="${col}"][data-cell-row="${row}"]`);

async function pick(page: Page, row: number, col: 6 | 7, name: string) {
  await characterCell(page, row, col).getByRole("button").last().click();
  await page.getByRole("dialog").getByRole("option", { name: new RegExp(`^\\d*\\s*${name}`) }).click();
  await page.keyboard.press("Escape");
}

test.describe("project setup wizard", () => {
  test("Empty Project opens the project view of the new, empty project", async ({ app, server, dialogs }) => {
    await newProject(app, server, dialogs);
    await expect(app.getByRole("heading", { name: "Set up your project" })).toBeVisible();
    await expect(app.getByText("Choose how you'd like to start.")).toBeVisible();
    await app.getByRole("button", { name: /^Empty Project/ }).click();

    await expect(app.getByRole("button", { name: "Close Project" })).toBeVisible();
    await expect(app.getByRole("tab", { name: "Table" })).toHaveAttribute("aria-selected", "true");
    expect(await listScenes(server)).toEqual([]);
    expect(await server.invoke("list_all_characters")).toEqual([]);
  });

  test("Quick Import: principals, extras and scenes, each saved by its button; the project view follows", async ({
    app,
    server,
    dialogs,
  }) => {
    test.slow();
    await newProject(app, server, dialogs);
    await app.getByRole("button", { name: /^Quick Import/ }).click();

    await expect(app.getByRole("heading", { name: "Principal Cast" })).toBeVisible();
    await expect(app.getByText("Step 1 of 3 — Enter your principal cast members.", { exact: false })).toBeVisible();
    await cell(app, 0, 0).click();
    await pasteText(app, "1\tAnna\tJo Beck\n2\tBen\t\n");
    await cell(app, 2, 1).click();
    // nothing is saved while the rows are typed and left
    await cell(app, 3, 1).click();
    expect(await principals(server)).toEqual([]);
    await expect(app.getByText("2 entered")).toBeVisible();
    await app.getByRole("button", { name: "Continue" }).click();

    await expect(app.getByRole("heading", { name: "Background & Stunts" })).toBeVisible();
    expect((await principals(server)).map((c) => [c.role_number, c.character_name, c.actor_name])).toEqual([
      ["1", "Anna", "Jo Beck"],
      ["2", "Ben", null],
    ]);
    await cell(app, 0, 1).click();
    await app.keyboard.type("Crowd");
    await app.keyboard.press("Tab");
    await app.keyboard.type("12");
    await app.getByRole("button", { name: "Continue" }).click();

    await expect(app.getByRole("heading", { name: "Scene Breakdown" })).toBeVisible();
    await expect(app.getByText("Step 3 of 3 — Enter your scenes. Int/Ext · Time of Day accepts shorthand like I/T, A/N, I+A/M.")).toBeVisible();
    expect((await extras(server)).map((c) => [c.character_name, c.quantity, c.character_type])).toEqual([["Crowd", 12, "extra"]]);

    await cell(app, 0, 1).click();
    await pasteText(app, "1\tArrival\ti/t\tHarbour\tPier\t\t\tAnna lands.\t1\n2\t\tA/N\tHarbour\t\t\t\tNight falls.\t1\n");
    await pick(app, 0, 6, "Anna");
    await pick(app, 1, 7, "Crowd");
    await app.getByRole("button", { name: "Finish" }).click();

    await expect(app.getByRole("button", { name: "Close Project" })).toBeVisible();
    const scenes = await listScenes(server);
    expect(scenes.map((s) => [s.scene_number, s.title, s.int_ext, s.time_of_day, s.synopsis])).toEqual([
      ["1", "Arrival", "INT", "DAY", "Anna lands."],
      ["2", null, "EXT", "NIGHT", "Night falls."],
    ]);
    expect((await listStoryDays(server)).map((d) => d.day_number)).toEqual([1]);
    expect(await sceneCharacterNames(server, scenes[0].id)).toEqual(["Anna"]);
    expect(await sceneCharacterNames(server, scenes[1].id)).toEqual(["Crowd"]);

    // the scenes view shows what the last step entered, the characters view the cast
    await expect(cell(app, 1, 8)).toHaveValue("Night falls.");
    await app.getByRole("navigation").getByRole("button", { name: "Characters" }).click();
    await expect(cell(app, 1, 1)).toHaveValue("Ben");
  });

  test("the scene step's rows stay where they are while its characters arrive, and what is typed meanwhile stays", async ({
    app,
    server,
    dialogs,
  }) => {
    await newProject(app, server, dialogs);
    await app.getByRole("button", { name: /^Quick Import/ }).click();
    await cell(app, 0, 0).click();
    await pasteText(app, "1\tAnna\tJo Beck\n");
    await app.getByRole("button", { name: "Continue" }).click();
    await expect(app.getByRole("heading", { name: "Background & Stunts" })).toBeVisible();

    // the characters arrive only when the test lets them
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    await app.route("**/invoke/list_all_characters", async (route) => {
      await held;
      await route.continue();
    });
    await app.getByRole("button", { name: "Continue" }).click();
    await expect(app.getByRole("heading", { name: "Scene Breakdown" })).toBeVisible();
    const before = { scene: await cell(app, 0, 1).boundingBox(), next: await cell(app, 1, 1).boundingBox() };
    await cell(app, 0, 1).click();
    await app.keyboard.type("1");
    release();
    await expect(app.getByRole("button", { name: "Characters" })).toBeVisible();
    await expect(characterCell(app, 0, 6).getByRole("button", { name: "Add" })).toBeVisible();
    await app.keyboard.type("2");
    expect({ scene: await cell(app, 0, 1).boundingBox(), next: await cell(app, 1, 1).boundingBox() }).toEqual(before);
    await expect(cell(app, 0, 1)).toBeFocused();
    await expect(cell(app, 0, 1)).toHaveValue("12");
  });

  test("Schnellimport in German: an empty cast step goes on; a bad row stops Fertig until it is mended", async ({
    page,
    server,
    dialogs,
  }) => {
    await page.addInitScript(() => window.localStorage.setItem("language", "de"));
    await openApp(page, server);
    await newProject(page, server, dialogs);
    await expect(page.getByRole("heading", { name: "Projekt einrichten" })).toBeVisible();
    await page.getByRole("button", { name: /^Schnellimport/ }).click();

    await page.getByRole("button", { name: "Weiter" }).click();
    await expect(page.getByRole("heading", { name: "Komparsen & Stunts" })).toBeVisible();
    await page.getByRole("button", { name: "Weiter" }).click();
    await expect(page.getByRole("heading", { name: "Szenenauflösung" })).toBeVisible();
    await expect(page.getByRole("columnheader", { name: "Stimmung" })).toBeVisible();

    await cell(page, 0, 1).click();
    await page.keyboard.type("1");
    await cell(page, 0, 3).click();
    await page.keyboard.type("at");
    await page.keyboard.press("Enter");
    await expect(cell(page, 0, 3)).toHaveValue("A/T");
    await cell(page, 1, 1).click();
    await page.keyboard.type("2");
    await cell(page, 1, 9).click();
    await page.keyboard.type("0");
    await page.getByRole("button", { name: "Fertig" }).click();
    await expect(page.getByRole("alert")).toHaveText("Zeile 2: Spieltag muss eine positive ganze Zahl sein.");
    await expect(page.getByRole("heading", { name: "Szenenauflösung" })).toBeVisible();

    await cell(page, 1, 9).fill("2");
    await page.getByRole("button", { name: "Fertig" }).click();
    await expect(page.getByRole("button", { name: "Projekt schließen" })).toBeVisible();
    expect(await principals(server)).toEqual([]);
    const scenes = await listScenes(server);
    expect(scenes.map((s) => [s.scene_number, s.int_ext, s.time_of_day])).toEqual([
      ["1", "EXT", "DAY"],
      ["2", null, null],
    ]);
    expect((await listStoryDays(server)).map((d) => d.day_number)).toEqual([2]);
  });

  test("closed during the scene step, the project opens next time with the rows saved so far", async ({
    app,
    server,
    dialogs,
  }) => {
    await newProject(app, server, dialogs);
    await app.getByRole("button", { name: /^Quick Import/ }).click();
    await app.getByRole("button", { name: "Continue" }).click();
    await app.getByRole("button", { name: "Continue" }).click();
    await cell(app, 0, 1).click();
    await app.keyboard.type("1");
    // the window closes without the row being left
    await app.evaluate(() => (window as unknown as { quilloryBeforeClose(): Promise<void> }).quilloryBeforeClose());
    await openApp(app, server);
    await expect(app.getByRole("button", { name: "Close Project" })).toBeVisible();
    await expect(cell(app, 0, 1)).toHaveValue("1");
  });
});
