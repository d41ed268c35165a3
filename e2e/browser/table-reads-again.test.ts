// The scene table offers the project's locations and details as it goes: what
// its own rows create or leave unused changes what the next cell offers, with
// the table still on screen (it is not rebuilt under the user's hands).

import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";
import { cell } from "./production";
import { listAllLocationDetails, listLocations, openProduction, showView } from "./scene-builders";

const NUM = 1;
const LOC = 4;
const DETAIL = 5;

const tableRow = (page: Page, display: number) => page.locator(`tbody tr[data-index="${display}"]`);

/** Opens a suggestion cell's whole list (the cell must be empty) and answers its options. */
async function offered(page: Page, row: number, col: number) {
  await cell(page, row, col).click();
  await expect(cell(page, row, col)).toHaveValue("");
  await page.keyboard.press("ArrowDown");
  return page.getByRole("listbox").getByRole("option");
}

async function deleteRow(page: Page, display: number) {
  await tableRow(page, display).hover();
  await page.locator(`[data-row-delete="${display}"]`).click();
  await page.getByRole("alertdialog").getByRole("button", { name: "Delete" }).click();
  await expect(page.getByRole("alertdialog")).toHaveCount(0);
}

test.describe("the scene table reads the locations again", () => {
  test("deleting a scene row prunes what only it used, and the cells stop offering it", async ({ page, server }) => {
    await openProduction(page, server, {
      // Made on the locations screen: it stays when no scene uses it.
      locations: [{ name: "Office" }],
      scenes: [
        { scene_number: "1", location: "Harbour", detail: "Pier 3" },
        { scene_number: "2", location: "Harbour", detail: "Deck" },
        { scene_number: "3", location: "Harbour" },
        { scene_number: "4", location: "Studio", detail: "Kitchen" },
      ],
    });
    await expect(await offered(page, 2, DETAIL)).toHaveText(["Pier 3", "Deck"]);
    await page.keyboard.press("Escape");

    // scene 1 alone used Pier 3
    await deleteRow(page, 0);
    await expect.poll(async () => (await listAllLocationDetails(server)).map((d) => d.name)).toEqual(["Deck", "Kitchen"]);
    await expect(cell(page, 1, NUM)).toHaveValue("3");
    await expect(await offered(page, 1, DETAIL)).toHaveText(["Deck"]);
    await page.keyboard.press("Escape");

    // scene 4 alone used Studio
    await deleteRow(page, 2);
    await expect.poll(async () => (await listLocations(server)).map((l) => l.name)).toEqual(["Office", "Harbour"]);
    await expect(await offered(page, 2, LOC)).toHaveText(["Office", "Harbour"]);
  });

  test("a row that names a new detail makes the next rows offer it, and the locations screen shows it", async ({
    page,
    server,
  }) => {
    await openProduction(page, server, {
      scenes: [
        { scene_number: "1", location: "Harbour", detail: "Pier 3" },
        { scene_number: "2", location: "Harbour" },
        { scene_number: "3", location: "Harbour" },
      ],
    });
    await cell(page, 1, DETAIL).click();
    await page.keyboard.type("Deck");
    // leaving the row saves it: the detail is made
    await cell(page, 2, NUM).click();
    await expect.poll(async () => (await listAllLocationDetails(server)).map((d) => d.name)).toEqual(["Pier 3", "Deck"]);
    await expect(await offered(page, 2, DETAIL)).toHaveText(["Pier 3", "Deck"]);
    await page.keyboard.press("Escape");

    // and a new location with its detail, typed into a new row
    await cell(page, 3, NUM).click();
    await page.keyboard.type("4");
    await cell(page, 3, LOC).click();
    await page.keyboard.type("Lighthouse");
    await page.keyboard.press("Tab");
    await page.keyboard.type("Lamp room");
    await cell(page, 4, NUM).click();
    await expect.poll(async () => (await listLocations(server)).map((l) => l.name)).toEqual(["Harbour", "Lighthouse"]);
    await expect(await offered(page, 4, LOC)).toHaveText(["Harbour", "Lighthouse"]);
    await page.keyboard.press("Escape");

    await showView(page, "Locations");
    const harbour = page.getByRole("region", { name: "Harbour", exact: true });
    await expect(harbour.getByText("Deck", { exact: true })).toBeVisible();
    const lighthouse = page.getByRole("region", { name: "Lighthouse", exact: true });
    await expect(lighthouse.getByText("Lamp room", { exact: true })).toBeVisible();
  });
});
