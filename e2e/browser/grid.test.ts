// The grid's rules that the character tables do not reach (hidden and collapsed
// columns, a sorted grid, sort and collapse headers, the suggestion and text
// area cells), on the grid harness page served from the backend's origin.
import fs from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import type { Page } from "@playwright/test";
import { buildGridPage } from "../bench/build-pages";
import { servePage } from "../bench/measure";
import { expect, type Server, test } from "./fixtures";
import { cell, MOD, pasteText } from "./production";

// Built once per run into the output folder (which Playwright empties when a
// run starts): the first worker builds, the others wait for it, since the
// build tool refuses two builds of one project at a time.
const pageDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../test-results/.grid-page");
test.beforeAll(async () => {
  test.setTimeout(240_000);
  const done = `${pageDir}.done`;
  await fs.mkdir(path.dirname(pageDir), { recursive: true });
  try {
    await fs.mkdir(`${pageDir}.lock`);
  } catch {
    while (!(await fs.stat(done).catch(() => null))) await new Promise((resolve) => setTimeout(resolve, 200));
    return;
  }
  buildGridPage(pageDir);
  await fs.writeFile(done, "");
});

async function openHarness(page: Page, server: Server, query: string) {
  const base = await servePage(page, server, "grid", pageDir);
  await page.goto(`${base}index.html?open&${query}`);
  await expect(cell(page, 0, 0)).toBeVisible();
}

const ownerRows = (page: Page) => page.evaluate(() => window.gridHarness!.rows().map((row) => [...row]));
const header = (page: Page, name: string) => page.getByRole("columnheader", { name });

test.describe("grid", () => {
  test("paste, fill and Mod+D reach only the visible, expanded columns, in their order", async ({ page, server }) => {
    // Character Name hidden, Actor collapsed by its handle: Role # and Notes remain
    await openHarness(page, server, "rows=4&hidden=1&collapsible");
    await expect(header(page, "Character Name")).toHaveCount(0);
    await page.getByRole("separator", { name: "Toggle Actor column" }).click();
    await expect(cell(page, 0, 2)).toBeHidden();

    await cell(page, 0, 0).click();
    await pasteText(page, "a\tb\tc\n\nd\te\n");
    expect(await ownerRows(page)).toEqual([
      ["a", "Character 1", "", "b"],
      ["", "Character 2", "Actor 2", ""],
      ["d", "Character 3", "Actor 3", "e"],
      ["4", "Character 4", "", ""],
    ]);

    await cell(page, 0, 0).click();
    await cell(page, 1, 3).click({ modifiers: ["Shift"] });
    await pasteText(page, " x ");
    await cell(page, 2, 0).click();
    await cell(page, 3, 3).click({ modifiers: ["Shift"] });
    await page.keyboard.press(`${MOD}+D`);
    expect(await ownerRows(page)).toEqual([
      ["x", "Character 1", "", "x"],
      ["x", "Character 2", "Actor 2", "x"],
      ["d", "Character 3", "Actor 3", "e"],
      ["d", "Character 4", "", "e"],
    ]);

    // copy leaves them out as well
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    await cell(page, 2, 0).click();
    await cell(page, 3, 3).click({ modifiers: ["Shift"] });
    await page.keyboard.press(`${MOD}+C`);
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe("d\te\nd\te");
  });

  test("a sorted grid shows rows in its order, numbered by data order, and grows no row", async ({ page, server }) => {
    await openHarness(page, server, "rows=3&reversed");
    await expect(page.locator('tbody tr[data-index="0"] td').first()).toHaveText("3");
    await expect(page.locator('tbody tr[data-index="0"] input[data-col="1"]')).toHaveValue("Character 3");

    // Enter goes down in display order; Tab out of the last row's last column stays
    await cell(page, 2, 0).click();
    await page.keyboard.press("Enter");
    await expect(cell(page, 1, 0)).toBeFocused();
    await cell(page, 0, 3).click();
    await page.keyboard.press("Tab");
    await cell(page, 0, 1).click();
    expect(await ownerRows(page)).toHaveLength(3);
  });

  test("an unsorted grid grows a row below the last one left, and Tab wraps to the next row", async ({ page, server }) => {
    await openHarness(page, server, "rows=2");
    await cell(page, 1, 3).click();
    await page.keyboard.press("Tab");
    await expect(cell(page, 2, 0)).toBeFocused();
    await expect(cell(page, 2, 0)).toHaveAttribute("placeholder", "3");
    await page.keyboard.press("Enter");
    await expect(cell(page, 3, 0)).toBeFocused();
    const rows = await ownerRows(page);
    expect(rows[2][0]).toBe("3");
    expect(rows).toHaveLength(4);
  });

  test("text typed in a row stays with that row when a row above is deleted meanwhile", async ({ page, server }) => {
    await openHarness(page, server, "rows=4");
    // rows 2 and 3 both have empty notes: only the row, not the text, tells them apart
    await cell(page, 1, 3).click();
    await page.keyboard.type("typed");
    await page.locator('tbody tr[data-index="0"]').hover();
    await page.locator('[data-row-delete="0"]').click();
    await page.locator("body").click({ position: { x: 5, y: 5 } });
    const rows = await ownerRows(page);
    expect(rows.map((row) => [row[1], row[3]])).toEqual([
      ["Character 2", "typed"],
      ["Character 3", ""],
      ["Character 4", ""],
    ]);
  });

  test("a sortable header sorts; the collapse handle collapses without sorting", async ({ page, server }) => {
    await openHarness(page, server, "rows=3&sortable&collapsible");
    await header(page, "Actor").click();
    await expect(header(page, "Actor")).toHaveAttribute("aria-sort", "ascending");
    await header(page, "Actor").click();
    await expect(header(page, "Actor")).toHaveAttribute("aria-sort", "descending");

    await page.getByRole("separator", { name: "Toggle Notes column" }).click();
    await expect(header(page, "Actor")).toHaveAttribute("aria-sort", "descending");
    await expect(cell(page, 0, 3)).toBeHidden();
    await page.getByRole("separator", { name: "Toggle Notes column" }).click();
    await expect(cell(page, 0, 3)).toBeVisible();
  });

  test("a suggestion cell: typing lists matches, keys pick, Enter takes the placeholder and moves down", async ({
    page,
    server,
  }) => {
    await openHarness(page, server, "rows=4&suggest=2");
    await cell(page, 0, 2).fill("");
    await page.keyboard.type("stu");
    const list = page.getByRole("listbox");
    await expect(list.getByRole("option")).toHaveText(["Studio", "Studio B"]);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await expect(cell(page, 0, 2)).toHaveValue("Studio B");
    await expect(list).toHaveCount(0);
    expect((await ownerRows(page))[0][2]).toBe("Studio B");

    // the one match equal to the text opens nothing, nor does a text matching nothing
    await cell(page, 1, 2).fill("harbour");
    await expect(list).toHaveCount(0);
    await cell(page, 1, 2).fill("Beach");
    await page.keyboard.press("ArrowDown");
    await expect(list).toHaveCount(0);
    await page.keyboard.press("Escape");

    await cell(page, 3, 2).fill("");
    await expect(cell(page, 3, 2)).toHaveAttribute("placeholder", "Actor 3");
    await page.keyboard.press("Enter");
    await expect(cell(page, 3, 2)).toHaveValue("Actor 3");
    expect((await ownerRows(page))[3][2]).toBe("Actor 3");
  });

  test("a text area cell never breaks its line on Enter: it moves down and commits", async ({ page, server }) => {
    await openHarness(page, server, "rows=3&area=3");
    await cell(page, 0, 3).click();
    await page.keyboard.type("first line");
    await page.keyboard.press("Enter");
    await expect(cell(page, 1, 3)).toBeFocused();
    expect((await ownerRows(page))[0][3]).toBe("Note for row 1first line");
  });
});
