// Rows higher than a page: a synopsis of a few hundred lines, actor notes and
// costume descriptions that run over a page. Every line is printed and
// exported exactly once, none is cut through, and the later parts of a row say
// that they continue it. The PDF pages are images and a printout's text cannot
// be read back either, so what each page shows is taken from the page as it
// was drawn (the words inside every clipping box), and the files are drawn
// with pdftoppm for looking at.

import { execFileSync } from "node:child_process";
import fs from "node:fs/promises";
import path from "node:path";
import type { Page } from "@playwright/test";
import { openContinuityOf, openProduction, ProductionBuilder } from "./cast-builders";
import { expect, type Server, test } from "./fixtures";
import { exportRecord, exportUntilEnd, pdfFacts, printCalls, recordExports, renderedPage, stubPrint, visibleTokens } from "./pdf-export";
import { showView } from "./scene-builders";

const lines = (prefix: string, count: number, text: string) =>
  Array.from({ length: count }, (_, i) => `${prefix}${String(i + 1).padStart(3, "0")} ${text}`).join("\n");
const tokens = (prefix: string, count: number) => Array.from({ length: count }, (_, i) => `${prefix}${String(i + 1).padStart(3, "0")}`);

const TOKEN = /\b[LNDR]\d{3}\b/;
const SYNOPSIS = tokens("L", 260);
const NOTES = tokens("N", 80);
const DESCRIPTION = tokens("D", 120);
const COSTUME_NOTES = tokens("R", 90);

/** Anna in three scenes of one day: the second's synopsis runs to 260 lines and its notes to 80; her two costumes carry long texts. */
async function tallProduction(server: Server) {
  const b = new ProductionBuilder(server);
  await b.create("tall.db", "Tall");
  const day = await b.day(1, { title: "Arrival" });
  const anna = await b.character({ character_name: "Anna Berg", role_number: "7", actor_name: "Maria Stein" });
  const gown = await b.costume(anna.id, "Ballgown", { description: lines("D", 120, "silk, pinned at the back") });
  const coat = await b.costume(anna.id, "Raincoat", { notes: lines("R", 90, "wet down before every take") });
  const first = await b.scene({ scene_number: "1", story_day_id: day.id, synopsis: "Anna waits on the pier." });
  const tall = await b.scene({ scene_number: "2", story_day_id: day.id, synopsis: lines("L", 260, "the ferry turns in the fog") });
  const after = await b.scene({ scene_number: "3", story_day_id: day.id, synopsis: "After the long scene." });
  await b.cast(first.id, anna.id);
  await b.cast(tall.id, anna.id, lines("N", 80, "hair wet, left sleeve torn"));
  await b.cast(after.id, anna.id);
  await b.wear(first.id, gown.id);
  await b.wear(tall.id, gown.id);
  await b.wear(after.id, coat.id);
  return { anna };
}

/** Every word of each list on show exactly once over the pages, in order, and no word cut through. */
function expectEveryLineOnce(pages: { shown?: string[]; cut?: string[] }[], ...expected: string[][]) {
  expect(pages.flatMap((p) => p.cut ?? [])).toEqual([]);
  const shown = pages.flatMap((p) => p.shown ?? []);
  for (const words of expected) expect(shown.filter((word) => word[0] === words[0][0])).toEqual(words);
}

/** Checks that a page of the file is not blank, and draws it for looking at into QUILLORY_KEEP_PDF when that is set. */
async function lookAt(file: string, pageNumber: number, name: string) {
  const look = renderedPage(file, pageNumber);
  expect(look.inked).toBeGreaterThan(0.002);
  const keep = process.env.QUILLORY_KEEP_PDF;
  if (keep) {
    await fs.mkdir(keep, { recursive: true });
    execFileSync("pdftoppm", ["-png", "-r", "60", "-f", String(pageNumber), "-l", String(pageNumber), file, path.join(keep, name)]);
  }
}

async function exportFromCharacters(page: Page, server: Server, button: "Continuity List" | "Costume Sheet", dialogs: { answerPrompt(a: string): void }) {
  await page.getByRole("complementary").getByRole("button", { name: "Characters", exact: true }).click();
  await page.getByRole("button", { name: button, exact: true }).click();
  const dialog = page.getByRole("dialog");
  await dialog.getByRole("button", { name: "Add", exact: true }).click();
  await page.getByRole("option", { name: /^Anna Berg/ }).click();
  await page.keyboard.press("Escape");
  await dialog.getByRole("button", { name: "Save as PDF", exact: true }).click();
  const file = path.join(server.projectsDir, `${button.replace(" ", "")}.pdf`);
  dialogs.answerPrompt(file);
  await exportUntilEnd(page, () => dialog.getByRole("button", { name: "Export (1)" }).click());
  await expect(dialog).toHaveCount(0);
  await expect.poll(() => fs.stat(file).then((f) => f.size, () => 0)).toBeGreaterThan(0);
  return file;
}

test.describe.configure({ timeout: 240_000 });

test("a continuity list and a costume sheet as PDF hold every line of rows higher than a page, once, marked where they continue", async ({
  page,
  server,
  dialogs,
}) => {
  await tallProduction(server);
  await recordExports(page, { tokens: TOKEN });
  await openProduction(page, server);

  const list = await exportFromCharacters(page, server, "Continuity List", dialogs);
  let record = await exportRecord(page);
  const listPages = record.pageSets.at(-1)!;
  expect((await pdfFacts(list)).pages).toBe(listPages.length);
  expectEveryLineOnce(listPages, SYNOPSIS, NOTES);
  // The later parts of the tall scene open with a line that says so; the scene after it follows.
  const continued = listPages.filter((p) => p.text.includes("Scene 2 (cont.)"));
  expect(continued.length).toBeGreaterThanOrEqual(2);
  expect(listPages.at(-1)!.text).toContain("After the long scene.");
  const last = listPages.findIndex((p) => p.shown!.includes("L260"));
  await lookAt(list, last + 1, "list-last-line");

  const sheet = await exportFromCharacters(page, server, "Costume Sheet", dialogs);
  record = await exportRecord(page);
  const sheetPages = record.pageSets.at(-1)!;
  expect((await pdfFacts(sheet)).pages).toBe(sheetPages.length);
  expectEveryLineOnce(sheetPages, DESCRIPTION, COSTUME_NOTES, SYNOPSIS, NOTES);
  await lookAt(sheet, sheetPages.findIndex((p) => p.shown!.includes("D120")) + 1, "sheet-top-box-end");
});

test("the overview as PDF holds every line of a synopsis higher than a page, once", async ({ page, server, dialogs }) => {
  await tallProduction(server);
  await recordExports(page, { tokens: TOKEN });
  await openProduction(page, server);
  await showView(page, "Overview");
  const file = path.join(server.projectsDir, "overview.pdf");
  dialogs.answerPrompt(file);
  await exportUntilEnd(page, () => page.getByRole("button", { name: "Export PDF" }).click());
  const pages = (await exportRecord(page)).pageSets.at(-1)!;
  expect((await pdfFacts(file)).pages).toBe(pages.length);
  expectEveryLineOnce(pages, SYNOPSIS);
  expect(pages.some((p) => p.text.includes("Scene 2 (cont.)"))).toBe(true);
  await lookAt(file, pages.findIndex((p) => p.shown!.includes("L260")) + 1, "overview-last-line");
});

test("the printed continuity list holds every line of a row higher than a page, once, marked where it continues", async ({
  page,
  server,
}, testInfo) => {
  await stubPrint(page, ["layout"]);
  await tallProduction(server);
  await openProduction(page, server);
  await openContinuityOf(page, "Anna Berg");
  await expect(page.getByTestId("scene-row").first()).toBeVisible();
  await page.getByRole("button", { name: "Continuity List" }).click();
  await expect.poll(() => printCalls(page)).toHaveLength(1);
  await page.emulateMedia({ media: "print" });
  const layout = page.getByTestId("print-layout");
  await expect(layout).toContainText("Scene 2 (cont.)");
  const [printed] = await visibleTokens(page, '[data-testid="print-layout"]', TOKEN);
  expectEveryLineOnce([printed], SYNOPSIS, NOTES);

  const file = path.join(testInfo.outputDir, "printed.pdf");
  await page.pdf({ path: file, format: "A4", preferCSSPageSize: true });
  const count = (await pdfFacts(file)).pages;
  expect(count).toBeGreaterThanOrEqual(4);
  for (let n = 1; n <= count; n++) await lookAt(file, n, `printed-${n}`);
});
