// The overview's PDF export as a user runs it: the episode filter, the save
// dialog (a prompt in the browser), the landscape file written, and what its
// pages showed when they were captured.

import fs from "node:fs/promises";
import path from "node:path";
import type { Page, Route } from "@playwright/test";
import { expect, openApp, type Server, test } from "./fixtures";
import { exportRecord, exportUntilEnd, filesIn, footersOf, LANDSCAPE, pageDifference, pdfFacts, recordExports, renderedPage, today } from "./pdf-export";
import { openProduction, type ProductionSpec, type SceneSpec, showView } from "./scene-builders";

const words = "the ferry pulls in late and everyone on the pier is soaked through while the band keeps playing".split(" ");
const synopsis = (seed: number) =>
  Array.from({ length: 15 + ((seed * 13) % 40) }, (_, i) => words[(seed * 7 + i * 3) % words.length]).join(" ");

/** Two story days of episode 101 and 102 scenes, enough of 101 to fill several landscape pages, and two unassigned scenes. */
function breakdown(): ProductionSpec {
  const scenes: SceneSpec[] = [];
  for (let i = 0; i < 36; i++) {
    scenes.push({
      scene_number: String(i + 1),
      episode: i % 6 === 5 ? "102" : "101",
      synopsis: synopsis(i),
      int_ext: i % 2 ? "INT" : "EXT",
      time_of_day: "DAY",
      location: "Harbour",
      detail: i % 3 === 0 ? "Pier 3" : undefined,
      day: i < 18 ? 1 : 2,
      characters: i % 2 ? ["Anna", "Crowd"] : ["Anna"],
    });
  }
  scenes.push({ scene_number: "90", synopsis: "Flashback without an episode.", characters: ["Anna"] });
  scenes.push({ scene_number: "91", episode: "102", synopsis: "Another episode's loose scene." });
  return {
    storyDays: [{ day_number: 1, title: "Arrival" }, { day_number: 2 }],
    characters: [
      { character_name: "Anna", role_number: "1" },
      { character_name: "Crowd", character_type: "extra", quantity: 12 },
    ],
    scenes,
  };
}

async function openOverview(page: Page, server: Server, spec: ProductionSpec, language: "en" | "de" = "en") {
  await recordExports(page);
  await openProduction(page, server, spec, { language });
  await showView(page, language === "de" ? "Übersicht" : "Overview");
  await expect(page.locator('[data-view="overview"]')).toBeVisible();
}

function checkLook(file: string, pageNumber: number) {
  const look = renderedPage(file, pageNumber);
  expect(look.brightness, `page ${pageNumber} is light`).toBeGreaterThan(200);
  expect(look.inked, `page ${pageNumber} has something on it`).toBeGreaterThan(0.002);
}

test.describe.configure({ timeout: 240_000 });

test.describe("overview PDF export", () => {
  test("exports what the episode filter shows as landscape pages; the next export proposes the folder, and cancelling it does nothing", async ({
    page,
    server,
    dialogs,
  }) => {
    const D = today();
    await openOverview(page, server, breakdown());
    await page.getByRole("button", { name: "Episodes" }).click();
    await page.getByRole("option", { name: "101" }).click();
    await page.keyboard.press("Escape");
    await expect(page.getByTestId("overview-day")).toHaveText(["Day 1 — Arrival", "Day 2"]);

    const outDir = path.join(server.projectsDir, "handouts");
    await fs.mkdir(outDir);
    const file = path.join(outDir, "overview.pdf");
    dialogs.answerPrompt(file);
    await exportUntilEnd(page, () => page.getByRole("button", { name: "Export PDF" }).click(), "Done", 180_000);
    expect(dialogs.seen).toEqual([{ type: "prompt", message: "Save PDF", defaultValue: `Overview_${D}.pdf` }]);
    expect((await server.readSettings())?.pdf_export_path).toBe(outDir);

    const record = await exportRecord(page);
    expect(record.statuses).toEqual(["Generating 1 of 1…", "Done"]);
    expect(record.pageSets).toHaveLength(1);
    const drawn = record.pageSets[0];
    const facts = await pdfFacts(file);
    expect(facts.size).toBe(LANDSCAPE);
    expect(facts.pages).toBe(drawn.length);
    expect(facts.pages).toBeGreaterThanOrEqual(2);
    expect(drawn.map((p) => p.footer)).toEqual(footersOf(drawn.length));
    for (const p of drawn) expect(p.header).toContain("Project Overview");
    expect(drawn[0].text).toContain("Day 1 — Arrival");
    // the filtered scenes, each once, and the one without an episode; none of episode 102
    const text = drawn.map((p) => p.text).join("\n");
    const labels = [...text.matchAll(/^(10[12]) - (\d+)$/gm)].map((m) => `${m[1]} - ${m[2]}`);
    const shown = breakdown()
      .scenes!.filter((s) => s.episode === "101")
      .map((s) => `101 - ${s.scene_number}`);
    expect(labels.sort()).toEqual(shown.sort());
    expect(drawn.at(-1)!.text).toContain("Unassigned");
    expect(drawn.at(-1)!.text).toContain("Flashback without an episode.");
    expect(text).not.toContain("Another episode's loose scene.");
    expect(text).toContain("Crowd ×12");
    checkLook(file, 1);
    checkLook(file, facts.pages);

    // again: the remembered folder is proposed; cancelling leaves everything as it was
    dialogs.answerPrompt(null);
    await page.getByRole("button", { name: "Export PDF" }).click();
    await expect.poll(() => dialogs.seen.length).toBe(2);
    expect(dialogs.seen[1]).toEqual({ type: "prompt", message: "Save PDF", defaultValue: `${outDir}/Overview_${D}.pdf` });
    await page.waitForTimeout(1000);
    expect((await exportRecord(page)).statuses).toEqual(["Generating 1 of 1…", "Done"]);
    expect(await filesIn(outDir)).toEqual(["overview.pdf"]);
  });

  test("the save prompt adds .pdf and asks before it replaces a file; the open project is never replaced by a PDF", async ({
    page,
    server,
    dialogs,
  }) => {
    await openOverview(page, server, {
      characters: [{ character_name: "Anna", role_number: "1" }],
      scenes: [{ scene_number: "1", synopsis: "Anna arrives.", characters: ["Anna"] }],
    });
    const exportTo = async (typed: string) => {
      dialogs.answerPrompt(typed);
      await page.getByRole("button", { name: "Export PDF" }).click();
    };
    const handout = path.join(server.projectsDir, "handout.pdf");

    await exportUntilEnd(page, () => exportTo(path.join(server.projectsDir, "handout")));
    expect((await pdfFacts(handout)).pages).toBe(1);
    expect(dialogs.seen.filter((d) => d.type === "confirm")).toEqual([]);

    // The same name again: asked first; "no" keeps the file and starts nothing.
    const before = await fs.stat(handout);
    dialogs.answerQuestion(false);
    await exportTo(path.join(server.projectsDir, "handout"));
    await expect.poll(() => dialogs.seen.filter((d) => d.type === "confirm")).toEqual([
      {
        type: "confirm",
        message: `Save PDF\n\nA file named “handout.pdf” already exists in “${server.projectsDir}”. Do you want to replace it?`,
        defaultValue: "",
      },
    ]);
    await page.waitForTimeout(500);
    expect((await exportRecord(page)).statuses).toEqual(["Generating 1 of 1…", "Done"]);
    expect((await fs.stat(handout)).mtimeMs).toBe(before.mtimeMs);

    // A name that leads to the open project's file (a link to it), confirmed: the backend refuses it.
    const project = server.project("production.db");
    const link = path.join(server.projectsDir, "link.pdf");
    await fs.symlink(project, link);
    const typed = `${server.projectsDir}/./link.pdf`;
    await exportUntilEnd(
      page,
      () => exportTo(`${server.projectsDir}/./link`),
      `Export failed: Failed to save PDF to ${typed}: Failed to write PDF: ${typed} is the open project; choose another file name`,
    );
    expect((await fs.readFile(project)).subarray(0, 15).toString()).toBe("SQLite format 3");
    expect(await server.invoke("list_scenes")).toHaveLength(1);
  });

  // A synopsis saved as the form was left, the overview's answers slow: the export waits for the
  // save and for the overview read after it, and writes the new synopsis.
  test("an export asked for right after an edit writes the edited scene", async ({ page, server, dialogs }) => {
    await openOverview(page, server, {
      characters: [{ character_name: "Anna", role_number: "1" }],
      scenes: [{ scene_number: "1", synopsis: "Anna arrives.", characters: ["Anna"] }],
    });
    await expect(page.getByTestId("overview-scene")).toContainText("Anna arrives.");
    const late = async (route: Route) => {
      const response = await route.fetch();
      await new Promise((resolve) => setTimeout(resolve, 1200));
      await route.fulfill({ response });
    };
    await page.route("**/invoke/update_scene", late);
    await page.route("**/invoke/get_project_overview", late);
    await showView(page, "Scenes");
    await page.getByRole("tab", { name: "Scenes", exact: true }).click();
    await page.getByTestId("scene-list").getByText("Anna arrives.").click();
    await page.getByTestId("scene-edit-form").getByLabel("Synopsis").fill("Anna leaves by the night train.");
    await showView(page, "Overview");
    dialogs.answerPrompt(path.join(server.projectsDir, "after-edit.pdf"));
    await exportUntilEnd(page, () => page.getByRole("button", { name: "Export PDF" }).click());
    const text = (await exportRecord(page)).pageSets.flat().map((p) => p.text).join("\n");
    expect(text).toContain("Anna leaves by the night train.");
    expect(text).not.toContain("Anna arrives.");
  });

  test("in German; from the dark theme at 150 % zoom the pages are the same light pages as at 100 %", async ({ page, server, dialogs }) => {
    await openOverview(
      page,
      server,
      {
        storyDays: [{ day_number: 1, title: "Ankunft" }],
        characters: [{ character_name: "Anna", role_number: "1" }, { character_name: "Gäste", character_type: "extra", quantity: 8 }],
        scenes: [
          { scene_number: "1", episode: "101", day: 1, synopsis: "Anna kommt an.", characters: ["Anna", "Gäste"], int_ext: "INT", time_of_day: "NIGHT", location: "Hafen", detail: "Mole" },
          { scene_number: "2", synopsis: "Rückblende." },
        ],
      },
      "de",
    );
    const exportTo = async (file: string) => {
      dialogs.answerPrompt(file);
      await exportUntilEnd(page, () => page.getByRole("button", { name: "PDF exportieren" }).click(), "Fertig");
    };
    const plain = path.join(server.projectsDir, "hell.pdf");
    await exportTo(plain);
    expect(dialogs.seen[0]).toEqual({ type: "prompt", message: "PDF speichern", defaultValue: `Overview_${today()}.pdf` });
    const record = await exportRecord(page);
    expect(record.statuses).toEqual(["Generiere 1 von 1…", "Fertig"]);
    const [drawn] = record.pageSets;
    expect(drawn.map((p) => p.footer)).toEqual(["1 / 1"]);
    for (const words of ["Projektübersicht", "Szene", "Inhaltsangabe", "Figuren", "Spieltag 1 — Ankunft", "101 - 1", "Nicht zugeordnet", "Rückblende.", "Gäste ×8"]) {
      expect(drawn[0].text).toContain(words);
    }
    expect(await pdfFacts(plain)).toMatchObject({ pages: 1, size: LANDSCAPE });
    checkLook(plain, 1);

    // the same overview from the dark theme at 150 %
    await page.evaluate(() => window.localStorage.setItem("theme", "dark"));
    await server.writeSettings({ ...(await server.readSettings()), ui_zoom: 1.5 });
    await openApp(page, server);
    await showView(page, "Übersicht");
    await expect(page.locator("html")).toHaveClass(/dark/);
    const dark = path.join(server.projectsDir, "dunkel.pdf");
    await exportTo(dark);
    expect(await pdfFacts(dark)).toMatchObject({ pages: 1, size: LANDSCAPE });
    // Measured at 150 %, rows may sit half a pixel apart (0.6 % of the pixels at 30 dpi); a page
    // drawn dark or at the interface's zoom differs in far more.
    expect(pageDifference(plain, dark, 1)).toBeLessThan(0.02);
  });
});
