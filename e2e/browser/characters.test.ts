import type { Page, Route } from "@playwright/test";
import { expect, openApp, test } from "./fixtures";
import { holdCommand } from "./held-commands";
import { closeProject, recentCard } from "./helpers";
import {
  addCharacters,
  cell,
  extras,
  gridTexts,
  MOD,
  newProduction,
  openCharacters,
  pasteText,
  principals,
  storedByName,
} from "./production";

/** Holds every call of a command until `release` (or a time) has passed, as a slow disk would. */
async function slowCommand(page: Page, command: string, delayMs: number) {
  await page.route(`**/invoke/${command}`, async (route: Route) => {
    await new Promise((resolve) => setTimeout(resolve, delayMs));
    await route.continue();
  });
}

/** Answers the next `times` calls of a command with a backend error. */
async function failCommand(page: Page, command: string, error: string, times = 1) {
  let left = times;
  await page.route(`**/invoke/${command}`, async (route) => {
    if (left-- > 0) return route.fulfill({ status: 400, contentType: "application/json", body: JSON.stringify(error) });
    return route.continue();
  });
}

const row = (page: Page, display: number) => page.locator(`tbody tr[data-index="${display}"]`);
const typeCell = (page: Page, display: number) => row(page, display).locator('td[data-col="3"] button');
const deleteButton = (page: Page, dataRow: number) => page.locator(`[data-row-delete="${dataRow}"]`);
const errorStrip = (page: Page) => page.getByRole("alert");

async function deleteRow(page: Page, dataRow: number) {
  await row(page, dataRow).hover();
  await deleteButton(page, dataRow).click();
}

test.describe("character tables", () => {
  test("principals typed row by row with Tab and Enter, suggestions taken with Enter", async ({
    app,
    server,
    dialogs,
  }) => {
    await newProduction(app, server, dialogs);
    await openCharacters(app);
    await expect(app.getByRole("columnheader")).toHaveText(["#", "Role #", "Character Name", "Actor"]);

    await cell(app, 0, 0).click();
    await app.keyboard.type("A09");
    await app.keyboard.press("Tab");
    await app.keyboard.type("Anna");
    await app.keyboard.press("Tab");
    await app.keyboard.type("Ann Actor");
    // Tab in the last column goes on to the first column of the next row
    await app.keyboard.press("Tab");
    await expect(cell(app, 1, 0)).toBeFocused();
    await expect(cell(app, 1, 0)).toHaveAttribute("placeholder", "A10");
    await app.keyboard.press("Enter");
    await expect(cell(app, 1, 0)).toHaveValue("A10");
    await expect(cell(app, 2, 0)).toBeFocused();

    await cell(app, 1, 1).click();
    await app.keyboard.type("Ben");
    await app.keyboard.press("Enter");
    await expect(cell(app, 2, 1)).toBeFocused();
    // a row with a role number and an actor but no name is never saved
    await cell(app, 2, 0).fill("99");
    await cell(app, 2, 2).click();
    await app.keyboard.type("Nobody");
    await cell(app, 3, 1).click();

    await expect
      .poll(async () => (await principals(server)).map((c) => [c.role_number, c.character_name, c.actor_name]))
      .toEqual([
        ["A09", "Anna", "Ann Actor"],
        ["A10", "Ben", null],
      ]);

    // Tab out of the last column of the last row grows the table
    await cell(app, 4, 2).click();
    await app.keyboard.press("Tab");
    await expect(cell(app, 5, 0)).toBeFocused();
  });

  test("extras typed with the type select; empty type and quantity are saved as extra and 1", async ({
    app,
    server,
    dialogs,
  }) => {
    await newProduction(app, server, dialogs);
    await openCharacters(app, { cast: "Extras" });
    await expect(app.getByRole("columnheader")).toHaveText(["#", "Role #", "Character / Description", "Qty", "Type"]);

    await cell(app, 0, 1).click();
    await app.keyboard.type("Crowd");
    await app.keyboard.press("Tab");
    await app.keyboard.type("12");
    await typeCell(app, 0).click();
    await app.getByRole("option", { name: "Stunt", exact: true }).click();
    await expect(typeCell(app, 0)).toHaveText("Stunt");

    await cell(app, 1, 1).click();
    await app.keyboard.type("Police");
    await app.keyboard.press("Tab");
    await app.keyboard.type("none");
    await cell(app, 2, 1).click();

    await expect
      .poll(async () => (await extras(server)).map((c) => [c.character_name, c.quantity, c.character_type]))
      .toEqual([
        ["Police", 1, "extra"],
        ["Crowd", 12, "stunt"],
      ]);
  });

  test("a block pasted from a spreadsheet lands row for row and saves each row; a type the table does not know shows its row's error", async ({
    app,
    server,
    dialogs,
  }) => {
    await newProduction(app, server, dialogs);
    await openCharacters(app, { cast: "Extras" });
    await cell(app, 0, 0).click();
    await pasteText(app, "E1\tCrowd\t0\t\r\n\r\nE3\tPolice\tmany\tstunt\r\nE4\tFaller\t2\tStunt Dbl\r\n\r\n");

    expect(await gridTexts(app, 4, 3)).toEqual([
      ["E1", "Crowd", "0"],
      ["", "", ""],
      ["E3", "Police", "many"],
      ["E4", "Faller", "2"],
    ]);
    await expect(typeCell(app, 3)).toHaveText("Stunt Dbl");
    await expect
      .poll(async () => (await extras(server)).map((c) => [c.role_number, c.character_name, c.quantity, c.character_type]))
      .toEqual([
        ["E1", "Crowd", 1, "extra"],
        ["E3", "Police", 1, "stunt"],
      ]);
    // not one of the type cell's names: the row is not sent, and says which names there are
    await expect(errorStrip(app)).toHaveText("Row 4: Type must be Extra, Stunt, Double or Stunt Double.");

    await typeCell(app, 3).click();
    await app.getByRole("option", { name: "Stunt Double" }).click();
    await cell(app, 0, 1).click();
    await expect.poll(async () => (await storedByName(server, "extras")).Faller?.character_type).toBe("stuntdouble");
    await expect(errorStrip(app)).toHaveCount(0);
  });

  test("Mod+D fills down the selected rows; copy a block and paste it back", async ({ app, server, dialogs, context }) => {
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await newProduction(app, server, dialogs);
    await openCharacters(app);
    await cell(app, 0, 0).click();
    await pasteText(app, "1\tAnna\tAnn Actor\n2\tBen\t\n3\tCleo\t");

    // one row selected: nothing to fill
    await cell(app, 1, 2).click();
    await app.keyboard.press(`${MOD}+D`);
    await expect(cell(app, 1, 2)).toHaveValue("");

    await cell(app, 0, 2).click();
    await cell(app, 2, 2).click({ modifiers: ["Shift"] });
    await expect(cell(app, 2, 2)).toBeFocused();
    await app.keyboard.press(`${MOD}+D`);
    await expect(cell(app, 2, 2)).toHaveValue("Ann Actor");
    await expect
      .poll(async () => (await principals(server)).map((c) => c.actor_name))
      .toEqual(["Ann Actor", "Ann Actor", "Ann Actor"]);

    await cell(app, 1, 0).click();
    await cell(app, 2, 1).click({ modifiers: ["Shift"] });
    await app.keyboard.press(`${MOD}+C`);
    expect(await app.evaluate(() => navigator.clipboard.readText())).toBe("2\tBen\n3\tCleo");

    await cell(app, 3, 0).click();
    await app.keyboard.press(`${MOD}+V`);
    expect(await gridTexts(app, 5, 2)).toEqual([
      ["1", "Anna"],
      ["2", "Ben"],
      ["3", "Cleo"],
      ["2", "Ben"],
      ["3", "Cleo"],
    ]);
    await expect.poll(async () => (await principals(server)).map((c) => c.character_name)).toHaveLength(5);
  });

  test("deleting a saved row asks first; an unsaved row goes at once", async ({ app, server, dialogs }) => {
    await newProduction(app, server, dialogs);
    await addCharacters(server, [
      { role_number: "1", character_name: "Anna" },
      { role_number: "2", character_name: "Ben" },
    ]);
    await openCharacters(app);
    // a role number alone: the row is not filled, so it was never saved
    await cell(app, 2, 0).fill("3");
    await cell(app, 3, 1).click();

    await deleteRow(app, 2);
    await expect(app.getByRole("alertdialog")).toHaveCount(0);
    await expect(cell(app, 2, 0)).toHaveValue("");

    await deleteRow(app, 0);
    const dialog = app.getByRole("alertdialog");
    await expect(dialog).toContainText('This will permanently delete "Anna" and remove them from all scenes.');
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await expect(cell(app, 0, 1)).toHaveValue("Anna");

    await deleteRow(app, 0);
    await dialog.getByRole("button", { name: "Delete" }).click();
    await expect(cell(app, 0, 1)).toHaveValue("Ben");
    await expect.poll(async () => (await principals(server)).map((c) => c.character_name)).toEqual(["Ben"]);
  });

  test("the row-number button opens a principal's continuity", async ({ app, server, dialogs }) => {
    await newProduction(app, server, dialogs);
    await addCharacters(server, [{ character_name: "Anna" }]);
    await openCharacters(app);
    await row(app, 0).getByTitle("Continuity").click();
    await expect(app.locator('[data-view="character-continuity"]')).toHaveCount(1);
    await expect(app.getByRole("complementary").getByRole("button", { name: "Characters", exact: true })).toHaveAttribute("aria-current", "page");
  });

  test("the export buttons open their export dialogs, with nothing chosen", async ({ app, server, dialogs }) => {
    await newProduction(app, server, dialogs);
    await openCharacters(app);
    for (const [button, title] of [
      ["Continuity List", "Export Continuity List"],
      ["Costume Sheet", "Export Costume Sheet"],
    ]) {
      await app.getByRole("button", { name: button, exact: true }).click();
      const dialog = app.getByRole("dialog", { name: title });
      await expect(dialog.getByRole("button", { name: "Export", exact: true })).toBeDisabled();
      await dialog.getByRole("button", { name: "Cancel" }).click();
      await expect(app.getByRole("dialog")).toHaveCount(0);
    }
  });
});

test.describe("nothing typed is lost", () => {
  test("switching tabs right after typing saves the row, and the next table reads it back before it shows", async ({
    app,
    server,
    dialogs,
  }) => {
    await newProduction(app, server, dialogs);
    await addCharacters(server, [{ role_number: "1", character_name: "Anna" }]);
    await openCharacters(app);
    const save = await holdCommand(app, "upsert_character");

    await cell(app, 0, 1).fill("Anna B.");
    await app.getByRole("tab", { name: "Extras" }).click();
    await save.reached;
    await app.getByRole("tab", { name: "Principals" }).click();
    save.release();
    // built only after the earlier table's save landed, from a fresh read
    await expect(cell(app, 0, 1)).toHaveValue("Anna B.");

    // so a later edit of the row does not write the old name back
    await cell(app, 0, 2).fill("Ann Actor");
    await cell(app, 1, 1).click();
    await expect
      .poll(async () => (await principals(server)).map((c) => [c.character_name, c.actor_name]))
      .toEqual([["Anna B.", "Ann Actor"]]);
  });

  test("closing the project right after typing saves the row first", async ({ app, server, dialogs }) => {
    await newProduction(app, server, dialogs);
    await openCharacters(app);
    const save = await holdCommand(app, "upsert_character");
    await cell(app, 0, 1).click();
    await app.keyboard.type("Dora");
    const closing = closeProject(app);
    // the close itself sends the row, and waits for it
    await save.reached;
    save.release();
    await closing;

    await recentCard(app, "pilot").getByRole("button").first().click();
    await openCharacters(app);
    await expect(cell(app, 0, 1)).toHaveValue("Dora");
    expect((await principals(server)).map((c) => c.character_name)).toEqual(["Dora"]);
  });

  test("the window's flush before closing commits the cell still being edited", async ({ app, server, dialogs }) => {
    await newProduction(app, server, dialogs);
    await openCharacters(app);
    await cell(app, 0, 1).click();
    await app.keyboard.type("Eve");
    await app.evaluate(() => window.quilloryBeforeClose!());
    // nothing left the cell: the flush itself committed and saved it
    await expect(cell(app, 0, 1)).toBeFocused();
    expect((await principals(server)).map((c) => c.character_name)).toEqual(["Eve"]);

    await openApp(app, server);
    await openCharacters(app);
    await expect(cell(app, 0, 1)).toHaveValue("Eve");
  });
});

test.describe("saves find their own rows", () => {
  test("a row's first save that waits while a row above is deleted lands on its own record", async ({
    app,
    server,
    dialogs,
  }) => {
    await newProduction(app, server, dialogs);
    await addCharacters(server, [{ role_number: "1", character_name: "Anna" }]);
    await openCharacters(app);
    const save = await holdCommand(app, "upsert_character");

    await cell(app, 1, 1).click();
    await app.keyboard.type("Ben");
    await cell(app, 3, 1).click();
    await save.reached;
    await deleteRow(app, 0);
    await app.getByRole("alertdialog").getByRole("button", { name: "Delete" }).click();
    save.release();

    await expect(cell(app, 0, 1)).toHaveValue("Ben");
    await expect.poll(async () => (await principals(server)).map((c) => c.character_name)).toEqual(["Ben"]);
    // the new record's id went to Ben's row: a further edit updates it
    await cell(app, 0, 2).fill("Ben Actor");
    await cell(app, 2, 1).click();
    await expect
      .poll(async () => (await principals(server)).map((c) => [c.character_name, c.actor_name]))
      .toEqual([["Ben", "Ben Actor"]]);
  });

  test("deleting a row whose first save is still running deletes the record it makes", async ({
    app,
    server,
    dialogs,
  }) => {
    await newProduction(app, server, dialogs);
    await openCharacters(app);
    const save = await holdCommand(app, "upsert_character");
    await cell(app, 0, 1).click();
    await app.keyboard.type("Typo");
    const created = app.waitForResponse("**/invoke/upsert_character");
    const deleted = app.waitForResponse("**/invoke/delete_character");
    await cell(app, 2, 1).click();
    await save.reached;
    await deleteRow(app, 0);
    // the row had no record when it was deleted: nothing to ask
    await expect(app.getByRole("alertdialog")).toHaveCount(0);
    await expect(cell(app, 0, 1)).toHaveValue("");
    save.release();
    await created;
    expect((await deleted).ok()).toBe(true);
    expect(await principals(server)).toEqual([]);
  });
});

test.describe("failures are shown", () => {
  test("a failed row save stays on screen until that row saves", async ({ app, server, dialogs }) => {
    await newProduction(app, server, dialogs);
    await openCharacters(app);
    await failCommand(app, "upsert_character", "Database error: disk I/O error");
    await cell(app, 0, 1).click();
    await app.keyboard.type("Anna");
    await app.keyboard.press("Enter");
    await expect(errorStrip(app)).toHaveText("Row 1: Save failed: Database error: disk I/O error");

    await app.keyboard.type("Ben");
    await app.keyboard.press("Enter");
    await expect.poll(async () => (await principals(server)).map((c) => c.character_name)).toEqual(["Ben"]);
    await expect(errorStrip(app)).toHaveText("Row 1: Save failed: Database error: disk I/O error");

    // leaving the failed row again saves it
    await cell(app, 0, 1).click();
    await cell(app, 3, 1).click();
    await expect.poll(async () => (await principals(server)).map((c) => c.character_name).sort()).toEqual(["Anna", "Ben"]);
    await expect(errorStrip(app)).toHaveCount(0);
  });

  test("a failed delete keeps the row and says why", async ({ app, server, dialogs }) => {
    await newProduction(app, server, dialogs);
    await addCharacters(server, [{ character_name: "Anna" }]);
    await openCharacters(app);
    await failCommand(app, "delete_character", "Database error: database is locked");
    await deleteRow(app, 0);
    await app.getByRole("alertdialog").getByRole("button", { name: "Delete" }).click();
    await expect(errorStrip(app)).toHaveText("Row 1: Save failed: Database error: database is locked");
    await expect(cell(app, 0, 1)).toHaveValue("Anna");
    expect(await principals(server)).toHaveLength(1);
  });
});

test.describe("character list", () => {
  test("add, edit, click outside, Escape and delete", async ({ app, server, dialogs }) => {
    await newProduction(app, server, dialogs);
    await openCharacters(app, { view: "Characters" });
    await expect(app.getByText("No principals yet.")).toBeVisible();

    await app.getByRole("button", { name: "Add principal" }).click();
    await expect(app.getByLabel("Name")).toBeFocused();
    await app.keyboard.type("Anna");
    await app.getByLabel("Actor").fill("Ann Actor");
    await app.getByLabel("Role #").fill(" 1 ");
    await app.keyboard.press("Enter");
    await expect(app.getByText("(Ann Actor)")).toBeVisible();
    const [anna] = await principals(server);
    expect(anna).toMatchObject({ character_name: "Anna", actor_name: "Ann Actor", role_number: "1" });

    await app.getByRole("button", { name: "Edit" }).click({ force: true });
    await app.getByLabel("Name").fill("Anna B.");
    await app.getByLabel("Notes").fill("Wears glasses");
    await app.locator("main").click({ position: { x: 600, y: 700 } });
    await expect(app.getByText("Wears glasses")).toBeVisible();
    expect((await principals(server))[0]).toMatchObject({
      id: anna.id,
      character_name: "Anna B.",
      notes: "Wears glasses",
      sort_position: anna.sort_position,
    });

    await app.getByRole("button", { name: "Edit" }).click({ force: true });
    await app.getByLabel("Name").fill("Never saved");
    await app.keyboard.press("Escape");
    await expect(app.getByText("Anna B.")).toBeVisible();

    // a blank name: a press outside saves nothing and keeps the form
    await app.getByRole("button", { name: "Edit" }).click({ force: true });
    await app.getByLabel("Name").fill("  ");
    await app.locator("main").click({ position: { x: 600, y: 700 } });
    await expect(app.getByLabel("Name")).toBeVisible();
    await app.getByLabel("Name").press("Escape");
    expect((await principals(server))[0].character_name).toBe("Anna B.");

    await app.getByRole("button", { name: "Delete" }).click({ force: true });
    await expect(app.getByRole("alertdialog")).toContainText('"Anna B."');
    await app.getByRole("alertdialog").getByRole("button", { name: "Delete" }).click();
    await expect(app.getByText("No principals yet.")).toBeVisible();
    expect(await principals(server)).toEqual([]);
  });

  test("extras show type and quantity; a failed save keeps the form open with its error", async ({
    app,
    server,
    dialogs,
  }) => {
    await newProduction(app, server, dialogs);
    await openCharacters(app, { view: "Characters", cast: "Extras" });
    await app.getByRole("button", { name: "Add extra" }).click();
    await app.getByLabel("Name").fill("Faller");
    // Escape closes an open type list, not the form
    await app.getByLabel("Type").click();
    await app.keyboard.press("Escape");
    await expect(app.getByRole("listbox")).toHaveCount(0);
    await expect(app.getByLabel("Name")).toHaveValue("Faller");
    await app.getByLabel("Type").click();
    await app.getByRole("option", { name: "Stunt Double" }).click();
    await app.getByLabel("Qty").fill("3");

    await failCommand(app, "upsert_character", "Database error: disk I/O error");
    await app.getByRole("button", { name: "Add", exact: true }).click();
    await expect(app.getByText("Save failed: Database error: disk I/O error")).toBeVisible();
    await expect(app.getByLabel("Name")).toHaveValue("Faller");

    await app.getByRole("button", { name: "Add", exact: true }).click();
    await expect(app.getByText("Stunt Dbl")).toBeVisible();
    await expect(app.getByText("×3")).toBeVisible();
    await expect(app.getByText("Save failed")).toHaveCount(0);
    expect((await extras(server))[0]).toMatchObject({ character_type: "stuntdouble", quantity: 3 });

    await app.getByRole("button", { name: "Edit" }).click({ force: true });
    await expect(app.getByLabel("Type")).toHaveText("Stunt Double");
  });

  test("with a form open, a click on another character, its pencil or Add saves the form and opens what was clicked", async ({
    app,
    server,
    dialogs,
  }) => {
    await newProduction(app, server, dialogs);
    await addCharacters(server, [
      { character_name: "Bea", character_type: "extra", quantity: 2 },
      { character_name: "Carl", character_type: "extra", quantity: 5 },
    ]);
    await openCharacters(app, { view: "Characters", cast: "Extras" });
    const form = app.locator('[data-slot="character-form"]');
    const rowOf = (name: string) => app.locator("main").getByText(name, { exact: true });
    // A slow save, so the click lands while it is under way.
    await slowCommand(app, "upsert_character", 400);

    await rowOf("Bea").click();
    await form.getByLabel("Name").fill("Bea Bold");
    await rowOf("Carl").click();
    await expect(form.getByLabel("Name")).toHaveValue("Carl");
    await expect(form).toHaveCount(1);
    await expect(rowOf("Bea Bold")).toBeVisible();

    await form.getByLabel("Name").fill("Carl Cole");
    await app.getByText("Bea Bold").hover();
    await app.getByRole("button", { name: "Edit" }).first().click();
    await expect(form.getByLabel("Name")).toHaveValue("Bea Bold");
    await expect(rowOf("Carl Cole")).toBeVisible();

    await form.getByLabel("Name").fill("Bea Brave");
    await app.getByRole("button", { name: "Add extra" }).click();
    await expect(form.getByLabel("Name")).toHaveValue("");
    await expect(form.getByLabel("Name")).toBeFocused();
    await expect(rowOf("Bea Brave")).toBeVisible();
    expect((await extras(server)).map((c) => c.character_name).sort()).toEqual(["Bea Brave", "Carl Cole"]);
  });

  test("clicking a principal opens its continuity", async ({ app, server, dialogs }) => {
    await newProduction(app, server, dialogs);
    await addCharacters(server, [{ character_name: "Anna" }]);
    await openCharacters(app, { view: "Characters" });
    await app.getByText("Anna").click();
    await expect(app.locator('[data-view="character-continuity"]')).toHaveCount(1);
  });
});

test("the characters screen in German", async ({ app, server, dialogs }) => {
  await newProduction(app, server, dialogs);
  await addCharacters(server, [{ role_number: "1", character_name: "Anna" }]);
  await app.getByRole("button", { name: "Settings" }).click();
  await app.getByRole("group", { name: "Language" }).getByRole("button", { name: "Deutsch" }).click();
  await app.getByRole("button", { name: "Figuren", exact: true }).click();

  await expect(app.getByRole("tab")).toHaveText(["Tabelle", "Figuren", "Hauptdarsteller", "Komparsen"]);
  await expect(app.getByRole("button", { name: "Kontinuitätsliste" })).toBeVisible();
  await expect(app.getByRole("button", { name: "Kostümbogen" })).toBeVisible();
  await expect(app.getByRole("columnheader")).toHaveText(["#", "Rolle #", "Figurenname", "Darsteller"]);
  await expect(row(app, 0).getByTitle("Kontinuität")).toBeVisible();

  await deleteRow(app, 0);
  await expect(app.getByRole("alertdialog")).toContainText('"Anna" und alle Szenenzuordnungen werden endgültig gelöscht.');
  await app.getByRole("alertdialog").getByRole("button", { name: "Abbrechen" }).click();

  await app.getByRole("tab", { name: "Komparsen" }).click();
  await expect(app.getByRole("columnheader")).toHaveText(["#", "Rolle #", "Figur / Beschreibung", "Anz.", "Typ"]);
  await app.getByRole("tab", { name: "Figuren" }).click();
  await expect(app.getByText("Noch keine Komparsen.")).toBeVisible();
  await expect(app.getByRole("button", { name: "Komparsen hinzufügen" })).toBeVisible();
});
