// Bulk export of continuity lists and costume sheets from the characters
// screen, as a user runs it: the dialog, the file or folder dialog (a prompt
// in the browser), the files written, and what each page showed when it was
// captured, compared with what the paginator makes of the same data.

import fs from "node:fs/promises";
import path from "node:path";
import type { Locator, Page } from "@playwright/test";
import { type Character, openContinuityOf, openProduction, ProductionBuilder, smallProduction } from "./cast-builders";
import { expect, type Server, test } from "./fixtures";
import {
  exportRecord,
  exportUntilEnd,
  filesIn,
  footersOf,
  paginatorPages,
  pdfFacts,
  PORTRAIT,
  printCalls,
  recordExports,
  renderedPage,
  stubPrint,
  today,
} from "./pdf-export";

type Language = "en" | "de";
type Layout = "list" | "sheet";

const TEXT = {
  en: {
    characters: "Characters",
    layoutButton: { list: "Continuity List", sheet: "Costume Sheet" },
    title: { list: "Export Continuity List", sheet: "Export Costume Sheet" },
    add: "Add",
    selectAll: "Select all",
    mode: { combined: "One PDF", separate: "Separate PDFs" },
    target: { pdf: "Save as PDF", print: "Print" },
    exportButton: "Export",
    saveTitle: "Save PDF",
    folderTitle: "Choose Export Folder",
    generating: (i: number, n: number) => `Generating ${i} of ${n}…`,
    done: "Done",
    cancel: "Cancel",
  },
  de: {
    characters: "Figuren",
    layoutButton: { list: "Kontinuitätsliste", sheet: "Kostümbogen" },
    title: { list: "Kontinuitätsliste exportieren", sheet: "Kostümbogen exportieren" },
    add: "Hinzufügen",
    selectAll: "Alle auswählen",
    mode: { combined: "Ein PDF", separate: "Einzelne PDFs" },
    target: { pdf: "Als PDF speichern", print: "Drucken" },
    exportButton: "Exportieren",
    saveTitle: "PDF speichern",
    folderTitle: "Exportordner wählen",
    generating: (i: number, n: number) => `Generiere ${i} von ${n}…`,
    done: "Fertig",
    cancel: "Abbrechen",
  },
} as const;

const words = "the ferry pulls in late and everyone on the pier is soaked through while the band keeps playing".split(" ");
const synopsis = (seed: number) =>
  Array.from({ length: 10 + ((seed * 13) % 40) }, (_, i) => words[(seed * 7 + i * 3) % words.length]).join(" ");

/**
 * Anna Berg (7) in 42 scenes over three story days and two unassigned ones,
 * changing costumes; Ben Ode (12) in every fifth; two principals whose
 * Cyrillic names leave nothing in a file name; Nobody (9) in no scene.
 */
async function cast(server: Server) {
  const b = new ProductionBuilder(server);
  await b.create("pilot.db", "Pilot");
  const days = [await b.day(1, { title: "Arrival", date: "Mon Jan 5" }), await b.day(2), await b.day(3, { title: "Wedding" })];
  const harbour = await b.location("Harbour", "Pier 3");
  const anna = await b.character({ character_name: "Anna Berg", role_number: "7", actor_name: "Maria Stein" });
  const ben = await b.character({ character_name: "Ben Ode", role_number: "12" });
  const zhanna = await b.character({ character_name: "Жанна" });
  const oleg = await b.character({ character_name: "Олег" });
  const nobody = await b.character({ character_name: "Nobody", role_number: "9" });
  const guests = await b.character({ character_name: "Guests", character_type: "extra", quantity: 12 });
  const annaCostumes = [await b.costume(anna.id, "Grey coat", { description: "Wool, knee length" }), await b.costume(anna.id, "Wedding dress", { notes: "Veil in the box" })];
  const benCoat = await b.costume(ben.id, "Pea coat");
  for (let i = 0; i < 44; i++) {
    const scene = await b.scene({
      scene_number: String(i + 1),
      story_day_id: i < 42 ? days[Math.floor(i / 14)].id : null,
      title: i % 3 === 0 ? `Title ${i + 1}` : null,
      synopsis: synopsis(i),
      int_ext: i % 2 ? "INT" : "EXT",
      time_of_day: i % 4 < 2 ? "DAY" : "NIGHT",
      location_id: harbour.locationId,
      location_detail_id: i % 2 ? harbour.detailId : null,
    });
    await b.cast(scene.id, anna.id, i % 4 === 0 ? `Wet hair, scene ${i + 1}` : undefined);
    await b.wear(scene.id, annaCostumes[Math.floor(i / 6) % 2].id, i % 5 === 0 ? { notes: "Collar up" } : {});
    if (i % 5 === 0) {
      await b.cast(scene.id, ben.id);
      await b.wear(scene.id, benCoat.id);
    }
    if (i % 3 === 0) await b.cast(scene.id, guests.id);
    if (i < 2) await b.cast(scene.id, zhanna.id);
    if (i === 2) await b.cast(scene.id, oleg.id);
  }
  return { anna, ben, zhanna, oleg, nobody };
}

type Cast = Awaited<ReturnType<typeof cast>>;
type Who = keyof Cast;

/** The principals as the lists show them: by role number, then those without one by name. */
const LIST_ORDER: Who[] = ["anna", "nobody", "ben", "zhanna", "oleg"];

/** The title a page header gives a character: the role padded to two digits, " | ", the name. */
const pageTitle = (c: Character) => (c.role_number ? `${c.role_number.padStart(2, "0")} | ${c.character_name}` : c.character_name);

async function openExportDialog(page: Page, language: Language, layout: Layout) {
  const t = TEXT[language];
  await page.getByRole("complementary").getByRole("button", { name: t.characters, exact: true }).click();
  await page.getByRole("button", { name: t.layoutButton[layout], exact: true }).click();
  const dialog = page.getByRole("dialog", { name: t.title[layout] });
  await expect(dialog).toBeVisible();
  return dialog;
}

/** Chooses the characters one by one in this order, or all of them with the list's own action. */
async function choose(page: Page, dialog: Locator, language: Language, who: Character[] | "all") {
  const t = TEXT[language];
  await dialog.getByRole("button", { name: t.add, exact: true }).click();
  if (who === "all") {
    await page.getByRole("option", { name: t.selectAll }).click();
    return;
  }
  for (const character of who) {
    await page.getByRole("option", { name: new RegExp(`^${character.character_name}`) }).click();
  }
  await page.keyboard.press("Escape");
  await expect(dialog).toBeVisible();
}

async function setUp(page: Page, server: Server, language: Language) {
  const people = await cast(server);
  await recordExports(page);
  await openProduction(page, server, { language });
  return people;
}

interface ExportCase {
  name: string;
  language: Language;
  layout: Layout;
  mode: "combined" | "separate";
  /** In the order of choosing; "all" takes the list's order. */
  pick: Who[] | "all";
  prefix?: string;
  suffix?: string;
  /** An export folder remembered from before. */
  remembered?: boolean;
  /** Separate PDFs: per exported character in export order, its file name (the date as {date}), or null when none is written. */
  files?: (string | null)[];
}

const cases: ExportCase[] = [
  {
    name: "continuity lists as one PDF, in the order chosen, page numbers running across the characters",
    language: "en",
    layout: "list",
    mode: "combined",
    pick: ["ben", "nobody", "anna", "zhanna"],
  },
  {
    name: "costume sheets as one PDF into the remembered folder, in German",
    language: "de",
    layout: "sheet",
    mode: "combined",
    pick: ["anna", "ben"],
    remembered: true,
  },
  {
    name: "continuity lists as separate PDFs with prefix and suffix; names that repeat get _2; no file for a character without scenes",
    language: "de",
    layout: "list",
    mode: "separate",
    pick: "all",
    // blanks do not enter a file name
    prefix: "PROJ_",
    suffix: " _v1",
    // the list's order: by role number, then the names without one
    files: ["PROJ_7_AnnaBerg_ContinuityList_{date}_v1.pdf", null, "PROJ_12_BenOde_ContinuityList_{date}_v1.pdf", "PROJ__ContinuityList_{date}_v1.pdf", "PROJ__ContinuityList_{date}_v1_2.pdf"],
  },
  {
    name: "costume sheets as separate PDFs into the remembered folder",
    language: "en",
    layout: "sheet",
    mode: "separate",
    pick: ["anna", "ben"],
    remembered: true,
    files: ["7_AnnaBerg_CostumeSheet_{date}.pdf", "12_BenOde_CostumeSheet_{date}.pdf"],
  },
];

// Each test writes a production of 44 scenes and captures up to a dozen pages at twice their size.
test.describe.configure({ timeout: 360_000 });

test.describe("bulk PDF export", () => {
  for (const c of cases) {
    test(c.name, async ({ page, server, dialogs, browser }) => {
      const t = TEXT[c.language];
      const D = today();
      const people = await setUp(page, server, c.language);
      const outDir = path.join(server.projectsDir, "handouts");
      await fs.mkdir(outDir);
      const remembered = path.join(server.projectsDir, "earlier");
      if (c.remembered) {
        await fs.mkdir(remembered);
        await server.writeSettings({ pdf_export_path: remembered });
      }
      const destination = c.remembered ? remembered : outDir;

      const dialog = await openExportDialog(page, c.language, c.layout);
      await choose(page, dialog, c.language, c.pick === "all" ? "all" : c.pick.map((w) => people[w]));
      const exported: Character[] = (c.pick === "all" ? LIST_ORDER : c.pick).map((w) => people[w]);
      await dialog.getByRole("button", { name: t.mode[c.mode], exact: true }).click();
      await dialog.getByRole("button", { name: t.target.pdf, exact: true }).click();
      if (c.mode === "separate") {
        if (c.prefix) await dialog.getByPlaceholder("PROJ_").fill(c.prefix);
        if (c.suffix) await dialog.getByPlaceholder("_v1").fill(c.suffix);
        // the preview follows the first chosen character
        await expect(dialog).toContainText(c.files![0]!.replace("{date}", D));
      } else {
        await expect(dialog.getByPlaceholder("PROJ_")).toHaveCount(0);
      }

      const combinedName = `All_${c.layout === "list" ? "ContinuityList" : "CostumeSheet"}_${D}.pdf`;
      dialogs.answerPrompt(c.mode === "combined" ? path.join(destination, "handout.pdf") : destination);
      // the runner goes away by itself after a moment
      await exportUntilEnd(page, () => dialog.getByRole("button", { name: `${t.exportButton} (${exported.length})` }).click(), t.done, 240_000);
      await expect(dialog).toHaveCount(0);

      expect(dialogs.seen).toEqual([
        c.mode === "combined"
          ? { type: "prompt", message: t.saveTitle, defaultValue: c.remembered ? `${remembered}/${combinedName}` : combinedName }
          : { type: "prompt", message: t.folderTitle, defaultValue: c.remembered ? remembered : "" },
      ]);
      expect((await server.readSettings())?.pdf_export_path).toBe(destination);

      const record = await exportRecord(page);
      const pdfs = (await filesIn(destination)).filter((f) => f.endsWith(".pdf"));
      if (c.mode === "combined") {
        expect(record.statuses).toEqual([t.generating(1, 1), t.done]);
        expect(pdfs).toEqual(["handout.pdf"]);
        const expected = await paginatorPages(browser, server, { kind: c.layout, language: c.language, characterIds: exported.map((x) => x.id) });
        const facts = await pdfFacts(path.join(destination, "handout.pdf"));
        expect(facts).toMatchObject({ pages: expected.length, size: PORTRAIT });
        expect(record.pageSets).toHaveLength(1);
        const drawn = record.pageSets[0];
        expect(drawn.map((p) => p.footer)).toEqual(footersOf(expected.length));
        // every page is headed by the character whose document it belongs to, in the order chosen
        expect(drawn.map((p, i) => p.header.includes(pageTitle(exported[expected[i].charIndex])))).toEqual(drawn.map(() => true));
        expect(new Set(expected.map((p) => p.charIndex)).size).toBeGreaterThanOrEqual(2);
        expect(drawn.some((p) => p.header.includes("Nobody"))).toBe(false);
        for (const pageNumber of [1, facts.pages]) checkLook(path.join(destination, "handout.pdf"), pageNumber);
      } else {
        const expectedFiles = c.files!.map((f) => f?.replace("{date}", D) ?? null);
        expect(pdfs).toEqual(expectedFiles.filter((f): f is string => f !== null).sort());
        expect(record.statuses[0]).toBe(t.generating(1, exported.length));
        expect(record.statuses).toContain(t.generating(exported.length, exported.length));
        expect(record.statuses.at(-1)).toBe(t.done);
        const written = exported.filter((_, i) => expectedFiles[i] !== null);
        expect(record.pageSets).toHaveLength(written.length);
        for (const [k, character] of written.entries()) {
          const file = path.join(destination, expectedFiles[exported.indexOf(character)]!);
          const expected = await paginatorPages(browser, server, { kind: c.layout, language: c.language, characterIds: [character.id] });
          const facts = await pdfFacts(file);
          expect(facts, file).toMatchObject({ pages: expected.length, size: PORTRAIT });
          // numbered within each file
          expect(record.pageSets[k].map((p) => p.footer)).toEqual(footersOf(expected.length));
          expect(record.pageSets[k].every((p) => p.header.includes(pageTitle(character)))).toBe(true);
          checkLook(file, 1);
        }
      }
    });
  }
});

/** A captured page is light (the print colours, whatever the interface's theme) and not empty. */
function checkLook(file: string, pageNumber: number) {
  const look = renderedPage(file, pageNumber);
  expect(look.brightness, `${file} page ${pageNumber} is light`).toBeGreaterThan(200);
  expect(look.inked, `${file} page ${pageNumber} has something on it`).toBeGreaterThan(0.002);
}

interface PrintCall {
  title: string;
  pageRule: string | null;
  layouts: string[];
}

test.describe("bulk print", () => {
  const printCases: { name: string; layout: Layout; mode: "combined" | "separate"; pick: Who[]; titles: string[]; shown: Who[][] }[] = [
    {
      name: "one print job holds every chosen character with scenes",
      layout: "list",
      mode: "combined",
      pick: ["anna", "nobody", "ben"],
      titles: ["All_ContinuityList_{date}"],
      shown: [["anna", "ben"]],
    },
    {
      name: "separate documents print one after the other, skipping a character without scenes",
      layout: "sheet",
      mode: "separate",
      pick: ["ben", "nobody", "anna"],
      titles: ["12_BenOde_CostumeSheet_{date}", "7_AnnaBerg_CostumeSheet_{date}"],
      shown: [["ben"], ["anna"]],
    },
  ];
  for (const c of printCases) {
    test(c.name, async ({ page, server, dialogs }) => {
      await stubPrint(page, ["title", "pageRule", "layouts"], { afterprint: true });
      const people = await setUp(page, server, "en");
      const dialog = await openExportDialog(page, "en", c.layout);
      await choose(page, dialog, "en", c.pick.map((w) => people[w]));
      await dialog.getByRole("button", { name: TEXT.en.mode[c.mode], exact: true }).click();
      await dialog.getByRole("button", { name: `Export (${c.pick.length})` }).click();
      await expect(dialog).toHaveCount(0);
      await expect.poll(async () => (await printCalls<PrintCall>(page)).length, { timeout: 40_000 }).toBe(c.titles.length);
      // nothing more comes
      await page.waitForTimeout(1500);
      const calls = await printCalls<PrintCall>(page);
      expect(calls.map((call) => call.title)).toEqual(c.titles.map((title) => title.replace("{date}", today())));
      for (const [i, call] of calls.entries()) {
        expect(call.pageRule).toContain("size: portrait");
        // by their titles (the names alone appear among the other characters of a scene)
        const text = call.layouts.join("\n");
        for (const who of ["anna", "ben", "nobody"] as const) {
          expect(text.includes(pageTitle(people[who])), `${who} in print ${i + 1}`).toBe(c.shown[i].includes(who));
        }
      }
      expect(dialogs.seen).toEqual([]);
      expect((await filesIn(server.projectsDir)).filter((f) => f.endsWith(".pdf"))).toEqual([]);
    });
  }
});

test.describe("bulk export that does not get to write", () => {
  for (const mode of ["combined", "separate"] as const) {
    test(`cancelling the ${mode === "combined" ? "save" : "folder"} dialog leaves the export dialog open and nothing written`, async ({
      page,
      server,
      dialogs,
    }) => {
      const people = await setUp(page, server, "en");
      const dialog = await openExportDialog(page, "en", "list");
      await choose(page, dialog, "en", [people.anna]);
      await dialog.getByRole("button", { name: TEXT.en.mode[mode], exact: true }).click();
      await dialog.getByRole("button", { name: "Save as PDF", exact: true }).click();
      dialogs.answerPrompt(null);
      await dialog.getByRole("button", { name: "Export (1)" }).click();
      await expect.poll(() => dialogs.seen.length).toBe(1);
      expect(dialogs.seen[0].message).toBe(mode === "combined" ? "Save PDF" : "Choose Export Folder");
      await page.waitForTimeout(500);
      await expect(dialog).toBeVisible();
      await expect(page.getByText(/^Generating/)).toHaveCount(0);
      expect((await server.readSettings())?.pdf_export_path ?? null).toBeNull();
      await dialog.getByRole("button", { name: "Cancel" }).click();
      await expect(dialog).toHaveCount(0);
      expect((await exportRecord(page)).pageSets).toEqual([]);
    });
  }

  test("when the export folder cannot be remembered, the failure shows and no export starts", async ({ page, server, dialogs }) => {
    const people = await setUp(page, server, "en");
    const dialog = await openExportDialog(page, "en", "list");
    await choose(page, dialog, "en", [people.anna]);
    await dialog.getByRole("button", { name: "Save as PDF", exact: true }).click();
    // the settings file turns unreadable behind the interface's back
    await server.writeSettings("{ not json");
    const target = path.join(server.projectsDir, "handout.pdf");
    dialogs.answerPrompt(target);
    await dialog.getByRole("button", { name: "Export (1)" }).click();
    // inside the dialog, which stays open: the page behind a modal dialog is hidden from assistive technology
    await expect(dialog.getByRole("alert")).toHaveText(/^Export failed: \S/);
    await page.waitForTimeout(1000);
    const record = await exportRecord(page);
    expect(record.statuses).toEqual([]);
    expect(record.pageSets).toEqual([]);
    await expect(dialog).toBeVisible();
    expect((await filesIn(server.projectsDir)).filter((f) => f.endsWith(".pdf"))).toEqual([]);
  });

  const endings: { name: string; pick: Who[]; folder: string; status: (target: string) => RegExp }[] = [
    {
      name: "a save into a missing folder shows why it failed",
      pick: ["anna", "ben"],
      folder: "missing",
      status: (target) => new RegExp(`^Export failed: Failed to save PDF to ${escape(target)}: Failed to write PDF: \\S`),
    },
    {
      name: "one PDF of characters without scenes says there is nothing to export",
      pick: ["nobody"],
      folder: "handouts",
      status: () => /^Nothing to export: /,
    },
  ];
  for (const c of endings) {
    test(`${c.name}, writes nothing, and the export closes`, async ({ page, server, dialogs }) => {
      const people = await setUp(page, server, "en");
      await fs.mkdir(path.join(server.projectsDir, "handouts"));
      const target = path.join(server.projectsDir, c.folder, "handout.pdf");
      const dialog = await openExportDialog(page, "en", "list");
      await choose(page, dialog, "en", c.pick.map((w) => people[w]));
      await dialog.getByRole("button", { name: "Save as PDF", exact: true }).click();
      dialogs.answerPrompt(target);
      await exportUntilEnd(page, () => dialog.getByRole("button", { name: `Export (${c.pick.length})` }).click(), c.status(target));
      await expect(dialog).toHaveCount(0);
      const record = await exportRecord(page);
      expect(record.statuses.at(-1)).toMatch(c.status(target));
      expect(record.statuses).not.toContain("Done");
      expect(await filesIn(path.dirname(target))).toEqual([]);
    });
  }
});

const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

// Many chosen principals, in the window's size and at 150 %: the box shows whole chips wherever it
// rests, at the top, after the wheel and at the end, and scrolls to the last chip.
for (const zoom of [null, 1.5]) {
  test(`the box of chosen characters shows whole chips when it rests${zoom ? " at 150 %" : ""}`, async ({ page, server }) => {
    const b = new ProductionBuilder(server);
    await b.create("many.db", "Many");
    const names = ["Anna Berg", "Bartholomew Featherstonehaugh", "Ben Ode", "Clara", "Dominika Wiśniewska-Kowalczyk", "Eve", "Frederick", "Gwendolyn Oberholzer", "Hank", "Isadora Fairweather", "Jonathan Quincy", "Katharina", "Leopold", "Magdalena Zimmermann"];
    for (const [i, name] of names.entries()) await b.character({ character_name: name, role_number: String(i + 1), actor_name: `Actor ${i + 1}` });
    if (zoom) await server.invoke("set_ui_zoom", { zoom });
    await page.setViewportSize({ width: 1024, height: 768 });
    await openProduction(page, server);
    const dialog = await openExportDialog(page, "en", "list");
    await choose(page, dialog, "en", "all");
    // The scrolling box around the chips.
    const box = dialog.locator('[data-slot="character-badge"]').first().locator("xpath=ancestor::div[contains(@class, 'overflow-auto')][1]");
    await expect(box.locator('[data-slot="character-badge"]')).toHaveCount(names.length);

    // Every chip is inside the box's inner edges or wholly out of sight.
    const halfShown = () =>
      box.evaluate((element) => {
        const edge = element.getBoundingClientRect();
        const border = 2;
        return Array.from(element.querySelectorAll('[data-slot="character-badge"]'))
          .map((chip) => ({ text: chip.textContent ?? "", r: chip.getBoundingClientRect() }))
          .filter(({ r }) => r.bottom > edge.top + border && r.top < edge.bottom - border)
          .filter(({ r }) => r.top < edge.top - 0.5 || r.bottom > edge.bottom + 0.5)
          .map(({ text }) => text);
      });
    expect(await halfShown()).toEqual([]);
    await box.hover();
    if (!zoom) {
      // A short turn of the wheel comes to rest on a row. (Chromium does not snap inside a page
      // under CSS zoom, which is how the browser zooms; the window's zoom is the web view's own.)
      await page.mouse.wheel(0, 20);
      await expect.poll(halfShown).toEqual([]);
    }
    await page.mouse.wheel(0, 2000);
    await expect.poll(halfShown).toEqual([]);
    const last = box.locator('[data-slot="character-badge"]').last();
    await expect(last).toContainText("Magdalena Zimmermann");
    await expect(last).toBeInViewport({ ratio: 1 });
  });
}

// The character's name was changed in the list a moment before the export was asked for, and its
// answer comes late: the printed list carries the new name, not the one the screen had read before.
test("a print asked for while a character's new name is being saved shows the new name", async ({ page, server }) => {
  await stubPrint(page, ["layouts"], { afterprint: true });
  const { anna } = await smallProduction(server);
  await openProduction(page, server);
  await openContinuityOf(page, "Anna Berg");
  await expect(page.getByTestId("scene-row").first()).toBeVisible();
  await page.getByRole("button", { name: "Back to Characters" }).click();
  await page.getByRole("tab", { name: "Characters", exact: true }).click();
  await page.route("**/invoke/upsert_character", async (route) => {
    const response = await route.fetch();
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await route.fulfill({ response });
  });
  await page.getByRole("main").getByText("Anna Berg", { exact: true }).hover();
  await page.getByRole("button", { name: "Edit" }).first().click();
  await page.locator('[data-slot="character-form"]').getByLabel("Name").fill("Anna Bergmann");

  const dialog = await openExportDialog(page, "en", "list");
  await choose(page, dialog, "en", [anna]);
  await dialog.getByRole("button", { name: "Export (1)" }).click();
  await expect.poll(() => printCalls<{ layouts: string[] }>(page)).toHaveLength(1);
  const printed = (await printCalls<{ layouts: string[] }>(page))[0].layouts.join("");
  expect(printed).toContain("07 | Anna Bergmann");
});
