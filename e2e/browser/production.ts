// Builders for tests that need a production with a cast: the project is made
// through the start screen, its contents through the commands, so a test
// spends its steps on the screen it is about.

import type { Locator, Page } from "@playwright/test";
import { type Dialogs, expect, type Server } from "./fixtures";
import type { Character as CharacterRecord } from "../../ui/base/api/types";
import { createProject } from "./helpers";

export type { CharacterRecord };

export type NewCharacter = Partial<Omit<CharacterRecord, "id">> & { character_name: string };

/** Creates a project through the start screen and waits for the project view. */
export async function newProduction(page: Page, server: Server, dialogs: Dialogs, name = "pilot.db") {
  await createProject(page, dialogs, server.project(name));
}

/** Writes characters through the backend, in order; principals unless a type is given. */
export async function addCharacters(server: Server, characters: NewCharacter[]): Promise<CharacterRecord[]> {
  const saved: CharacterRecord[] = [];
  for (const character of characters) {
    saved.push(
      await server.invoke<CharacterRecord>("upsert_character", {
        input: { character_type: "principal", ...character },
      }),
    );
  }
  return saved;
}

export const principals = (server: Server) => server.invoke<CharacterRecord[]>("list_principals");
export const extras = (server: Server) => server.invoke<CharacterRecord[]>("list_extras");

/** Characters by name, for comparing what was stored without caring for ids and order. */
export async function storedByName(server: Server, list: "principals" | "extras") {
  const characters = await (list === "principals" ? principals(server) : extras(server));
  return Object.fromEntries(characters.map((c) => [c.character_name, c]));
}

/** The sidebar's view buttons. */
export async function openView(page: Page, name: string) {
  await page.getByRole("complementary").getByRole("button", { name, exact: true }).click();
}

/** The characters view on one of its tabs, its table or list shown. */
export async function openCharacters(page: Page, tabs: { view?: "Table" | "Characters"; cast?: "Principals" | "Extras" } = {}) {
  await openView(page, "Characters");
  if (tabs.view) await page.getByRole("tab", { name: tabs.view, exact: true }).click();
  if (tabs.cast) await page.getByRole("tab", { name: tabs.cast, exact: true }).click();
  // The first read of a list goes to a backend that may share the machine with other work.
  await expect(page.getByText("Loading…")).toHaveCount(0);
}

/** The text editor of a grid cell, by data row and column. */
export const cell = (page: Page, row: number, col: number): Locator =>
  page.locator(`table [data-row="${row}"][data-col="${col}"]`);

/** The rows of the grid as their texts, as the user sees them (text editors only). */
export async function gridTexts(page: Page, rows: number, cols: number): Promise<string[][]> {
  const texts: string[][] = [];
  for (let row = 0; row < rows; row++) {
    const line: string[] = [];
    for (let col = 0; col < cols; col++) line.push(await cell(page, row, col).inputValue());
    texts.push(line);
  }
  return texts;
}

/** Puts text on the page's clipboard as a spreadsheet would and pastes it into the focused cell. */
export async function pasteText(page: Page, text: string) {
  await page.evaluate((data) => {
    const transfer = new DataTransfer();
    transfer.setData("text/plain", data);
    document.activeElement!.dispatchEvent(
      new ClipboardEvent("paste", { clipboardData: transfer, bubbles: true, cancelable: true }),
    );
  }, text);
}

/**
 * Puts text (and the HTML a spreadsheet puts beside it) on the browser's
 * clipboard, then pastes it into the focused cell with Ctrl+V, as a user
 * pasting from another program does. Needs the clipboard permissions.
 */
export async function pasteFromClipboard(page: Page, text: string, html?: string) {
  await page.evaluate(
    async ({ text, html }) => {
      const parts: Record<string, Blob> = { "text/plain": new Blob([text], { type: "text/plain" }) };
      if (html) parts["text/html"] = new Blob([html], { type: "text/html" });
      await navigator.clipboard.write([new ClipboardItem(parts)]);
    },
    { text, html },
  );
  await page.keyboard.press(`${MOD}+V`);
}

/** The key that is Ctrl on Linux; the grid takes Meta as well. */
export const MOD = "Control";
