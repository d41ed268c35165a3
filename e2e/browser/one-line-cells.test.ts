// A one-line cell stores what it can show: line breaks of a spreadsheet's
// quoted cells, pasted for real, become spaces in the scene and character
// tables' one-line columns, and stay in the synopsis; what the file holds is
// read back from the backend. A paste that brings nothing says why.

import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";
import { cell, MOD, newProduction, openCharacters, pasteFromClipboard, storedByName } from "./production";
import { listLocations, listScenes, openProduction } from "./scene-builders";

const NUM = 1;
const TITLE = 2;
const LOCATION = 4;
const SYNOPSIS = 8;

const errorStrip = (page: Page) => page.getByRole("alert");

test.describe("one-line cells", () => {
  test("a spreadsheet's quoted cells with line breaks: spaces in Scene #, Title and Location, lines kept in the synopsis", async ({
    page,
    server,
    context,
  }) => {
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await openProduction(page, server, { scenes: [{ scene_number: "1" }] });
    await cell(page, 0, NUM).click();
    // LF, CRLF and a bare CR inside quoted cells, as spreadsheets write them.
    await pasteFromClipboard(
      page,
      '"12\nA"\t"Night\r\nWatch"\tI/T\t"Old\rTown"\t\t\t\t"Anna lands.\nBen waits.\nFog."\n' +
        '13\tDawn\tA/N\tHarbour\t\t\t\t"One\r\nTwo"\n',
    );

    await expect
      .poll(async () => (await listScenes(server)).map((s) => [s.scene_number, s.title, s.synopsis]))
      .toEqual([
        ["12 A", "Night Watch", "Anna lands.\nBen waits.\nFog."],
        ["13", "Dawn", "One\nTwo"],
      ]);
    expect((await listLocations(server)).map((l) => l.name).sort()).toEqual(["Harbour", "Old Town"]);
    await expect(cell(page, 0, NUM)).toHaveValue("12 A");
    await expect(cell(page, 0, LOCATION)).toHaveValue("Old Town");
    await expect(cell(page, 0, SYNOPSIS)).toHaveValue("Anna lands.\nBen waits.\nFog.");

    // Edited later, the cell writes what it shows, words apart.
    await cell(page, 0, TITLE).click();
    await page.keyboard.press("End");
    await page.keyboard.type("!");
    await cell(page, 1, NUM).click();
    await expect.poll(async () => (await listScenes(server))[0].title).toBe("Night Watch!");
  });

  test("a title stored with a line break shows it as a space, and fill-down copies what it shows", async ({ page, server }) => {
    await openProduction(page, server, { scenes: [{ scene_number: "1", title: "Night\nWatch" }, { scene_number: "2" }] });
    await expect(cell(page, 0, TITLE)).toHaveValue("Night Watch");
    await cell(page, 0, TITLE).click();
    await cell(page, 1, TITLE).click({ modifiers: ["Shift"] });
    await page.keyboard.press(`${MOD}+D`);
    // The first row, left, is saved as it shows; the second is filled with what the first shows.
    await expect.poll(async () => (await listScenes(server)).map((s) => s.title)).toEqual(["Night Watch", "Night Watch"]);
    await expect(cell(page, 1, TITLE)).toHaveValue("Night Watch");
  });

  test("Character Name and Actor take a pasted line break as a space", async ({ app, server, dialogs, context }) => {
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await newProduction(app, server, dialogs);
    await openCharacters(app);
    await cell(app, 0, 0).click();
    await pasteFromClipboard(app, '1\t"Anna\nMaria"\t"Jo\r\nBeck"\n2\tBen\t"Sam\rOde"\n');
    await expect
      .poll(async () => {
        const stored = await storedByName(server, "principals");
        return Object.values(stored).map((c) => [c.role_number, c.character_name, c.actor_name]);
      })
      .toEqual([
        ["1", "Anna Maria", "Jo Beck"],
        ["2", "Ben", "Sam Ode"],
      ]);
    await expect(cell(app, 0, 1)).toHaveValue("Anna Maria");
  });

  test("Ctrl+V with nothing on the clipboard, or a clipboard the page may not read, says why in the error line", async ({
    app,
    server,
    dialogs,
    context,
  }) => {
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await newProduction(app, server, dialogs);
    await openCharacters(app);
    await cell(app, 0, 1).click();
    await app.evaluate(() => navigator.clipboard.writeText(""));
    await app.keyboard.press(`${MOD}+V`);
    await expect(errorStrip(app)).toHaveText("Nothing to paste: the clipboard holds no text.");
    await expect(cell(app, 0, 1)).toHaveValue("");

    // A paste that brings text clears it.
    await pasteFromClipboard(app, "Anna");
    await expect(cell(app, 0, 1)).toHaveValue("Anna");
    await expect(errorStrip(app)).toHaveCount(0);

    // A paste whose clipboard the page is not given.
    await cell(app, 1, 1).click();
    await app.evaluate(() =>
      document.activeElement!.dispatchEvent(new ClipboardEvent("paste", { bubbles: true, cancelable: true })),
    );
    await expect(errorStrip(app)).toHaveText("Nothing pasted: this page may not read the clipboard.");
    // An edit clears it as well.
    await app.keyboard.type("Ben");
    await cell(app, 2, 1).click();
    await expect(errorStrip(app)).toHaveCount(0);
  });
});
