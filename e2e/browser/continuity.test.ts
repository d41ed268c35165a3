import { execFileSync } from "node:child_process";
import path from "node:path";
import type { Page } from "@playwright/test";
import { actorNotesOf, assignmentsOf, openContinuityOf, openProduction, ProductionBuilder, smallProduction } from "./cast-builders";
import { expect, type Server, test } from "./fixtures";
import { printCalls, stubPrint, today } from "./pdf-export";

const sceneRow = (page: Page, sceneId: number) => page.locator(`[data-scene-id="${sceneId}"]`);

async function openContinuity(page: Page, server: Server, options: Parameters<typeof openProduction>[2] = {}) {
  const production = await smallProduction(server);
  await openProduction(page, server, options);
  await openContinuityOf(page, "Anna Berg", options.language);
  await expect(page.getByTestId("scene-row").first()).toBeVisible();
  return production;
}

interface PrintCall {
  title: string;
  theme: string;
  pageRule: string | null;
  layout: string | null;
}

/** The text of each page of the document as Chromium prints it now. */
async function printedPages(page: Page, dir: string, name: string): Promise<string[]> {
  const file = path.join(dir, `${name}.pdf`);
  await page.pdf({ path: file, format: "A4", preferCSSPageSize: true });
  const info = execFileSync("pdfinfo", [file], { encoding: "utf8" });
  const count = Number(/^Pages:\s+(\d+)/m.exec(info)![1]);
  return Array.from({ length: count }, (_, i) =>
    execFileSync("pdftotext", ["-layout", "-f", String(i + 1), "-l", String(i + 1), file, "-"], { encoding: "utf8" }),
  );
}

test.describe("continuity view", () => {
  test("shows the scenes by story day with the other characters, the costume and the actor notes", async ({ page, server }) => {
    const { scenes } = await openContinuity(page, server);
    await expect(page.getByRole("heading", { name: "Anna Berg" })).toBeVisible();
    await expect(page.getByText("#7", { exact: true })).toBeVisible();
    await expect(page.getByText("Maria Stein")).toBeVisible();
    await expect(page.getByRole("complementary").getByRole("button", { name: "Characters", exact: true })).toHaveAttribute("aria-current", "page");

    const body = page.getByTestId("continuity-body");
    await expect(body).toContainText("Day 1 — Arrival");
    await expect(page.getByTestId("scene-number")).toHaveText(["1", "2", "14", "20"]);

    const ferry = sceneRow(page, scenes.s1.id);
    await expect(ferry).toContainText("EXT");
    await expect(ferry).toContainText("Ferry");
    await expect(ferry).toContainText("Harbour / Pier 3");
    await expect(ferry.getByTestId("co-characters")).toHaveText("Ben OdeGuests");
    await expect(ferry.getByRole("combobox")).toHaveText("Grey coat");
    await expect(ferry.getByLabel("Notes")).toHaveValue("Wet hair");
    // The character is never among the others of its own scenes.
    await expect(sceneRow(page, scenes.s3.id).getByTestId("co-characters")).toHaveText("Guests");
    await expect(sceneRow(page, scenes.s4.id).getByRole("combobox")).toHaveText("— None —");

    await page.getByRole("button", { name: "Back to Characters" }).click();
    await expect(page.locator('[data-view="characters"]')).toHaveCount(1);
  });

  test("sets costumes and actor notes; notes still in a cell reach the file when the window closes", async ({ page, server }) => {
    const { anna, costumes, scenes } = await openContinuity(page, server);
    const sent: string[] = [];
    page.on("request", (request) => {
      const match = /\/invoke\/(\w+)$/.exec(request.url());
      if (match) sent.push(match[1]);
    });

    await sceneRow(page, scenes.s3.id).getByRole("combobox").click();
    await page.getByRole("option", { name: "Raincoat" }).click();
    await expect(sceneRow(page, scenes.s3.id).getByRole("combobox")).toHaveText("Raincoat");
    expect((await assignmentsOf(server, anna.id)).get(scenes.s3.id)?.costume_id).toBe(costumes.spare.id);

    // "None" where nothing is worn sends nothing.
    await sceneRow(page, scenes.s4.id).getByRole("combobox").click();
    await page.getByRole("option", { name: "— None —" }).click();
    const notes = sceneRow(page, scenes.s2.id).getByLabel("Notes");
    await notes.fill("  Limps slightly ");
    await notes.blur();
    await expect.poll(async () => (await actorNotesOf(server, anna.id)).get(scenes.s2.id)).toBe("Limps slightly");
    expect(sent.filter((c) => c.startsWith("set_") || c.startsWith("remove_"))).toEqual(["set_scene_character_costume"]);

    const ferryNotes = sceneRow(page, scenes.s1.id).getByLabel("Notes");
    await ferryNotes.fill("  ");
    await ferryNotes.blur();
    await expect.poll(async () => (await actorNotesOf(server, anna.id)).get(scenes.s1.id)).toBeNull();

    // Typed but never left: the window's closing sequence sends it.
    await notes.fill("Limps badly");
    await expect(notes).toBeFocused();
    await page.evaluate(() => window.quilloryBeforeClose!());
    expect((await actorNotesOf(server, anna.id)).get(scenes.s2.id)).toBe("Limps badly");
  });

  test("a failed notes write shows its error and is sent again at the next blur", async ({ page, server }) => {
    const { anna, scenes } = await openContinuity(page, server);
    let fail = true;
    await page.route(/\/invoke\/update_actor_notes$/, (route) =>
      fail
        ? route.fulfill({ status: 400, contentType: "application/json", body: JSON.stringify("Database error: database is locked") })
        : route.continue(),
    );
    const notes = sceneRow(page, scenes.s2.id).getByLabel("Notes");
    await notes.fill("Bandaged hand");
    await notes.blur();
    await expect(page.getByRole("alert")).toHaveText("Save failed: Database error: database is locked");
    await expect(notes).toHaveValue("Bandaged hand");

    fail = false;
    await notes.focus();
    await notes.blur();
    await expect.poll(async () => (await actorNotesOf(server, anna.id)).get(scenes.s2.id)).toBe("Bandaged hand");
    await expect(page.getByRole("alert")).toHaveCount(0);
  });

  test("filters by episode; scenes without an episode stay", async ({ page, server }) => {
    await openContinuity(page, server);
    await page.getByRole("button", { name: "Episodes" }).click();
    await page.getByRole("option", { name: "E2" }).click();
    await page.keyboard.press("Escape");
    await expect(page.getByTestId("scene-number")).toHaveText(["14", "20"]);
    await expect(page.getByTestId("continuity-body")).not.toContainText("Day 1");
    await page.getByRole("button", { name: "Clear filter" }).click();
    await expect(page.getByTestId("scene-number")).toHaveText(["1", "2", "14", "20"]);
  });

  test("switches the print content of both documents", async ({ page, server }) => {
    await openContinuity(page, server);
    const settings = () => server.invoke<Record<string, unknown>>("get_project_settings");
    const list = page.getByRole("combobox", { name: "Continuity List print content" });
    const sheet = page.getByRole("combobox", { name: "Costume Sheet print content" });
    await expect(list).toHaveText("Both");
    await list.click();
    await page.getByRole("option", { name: "Costumes" }).click();
    await expect.poll(async () => (await settings()).continuity_print_mode).toBe("costume");
    await sheet.click();
    await page.getByRole("option", { name: "Actor notes" }).click();
    await expect.poll(async () => (await settings()).costume_sheet_print_mode).toBe("notes");
    await expect(list).toHaveText("Costumes");
    await expect(sheet).toHaveText("Actor notes");
  });

  test("prints the continuity list and the costume sheet, light in a dark interface", async ({ page, server }, testInfo) => {
    await stubPrint(page, ["title", "theme", "pageRule", "layout"]);
    await openContinuity(page, server, { theme: "dark" });
    const layout = page.getByTestId("print-layout");
    const originalTitle = await page.title();

    await page.getByRole("button", { name: "Continuity List" }).click();
    await expect.poll(() => printCalls<PrintCall>(page)).toHaveLength(1);
    expect((await printCalls<PrintCall>(page))[0]).toEqual({
      title: `7_AnnaBerg_ContinuityList_${today()}`,
      theme: "light",
      pageRule: "@media print { @page { size: portrait; margin: 0.5in; } }",
      layout: "list",
    });
    await page.emulateMedia({ media: "print" });
    await expect(page.getByTestId("continuity-body")).toBeHidden();
    await expect(layout).toBeVisible();
    await expect(layout).toContainText("07 | Anna Berg");
    await expect(layout.locator("th")).toHaveText(["Scene", "Characters", "Synopsis", "Costume / Notes"]);
    await expect(layout.locator("tbody tr")).toHaveCount(7);
    await expect(layout.locator("tbody tr").nth(1)).toContainText("EXT/DAY - Harbour, Pier 3");
    await expect(layout.locator("tbody tr").nth(1)).toContainText("Ben Ode, Guests ×12");
    await expect(layout.locator("tbody tr").nth(1)).toContainText("Grey coat — Collar up");

    const listPages = await printedPages(page, testInfo.outputDir, "list");
    expect(listPages).toHaveLength(1);
    expect(listPages[0]).toMatch(/Day 1 — Arrival\s+Mon Jan 5/);
    expect(listPages[0]).toContain("Unassigned");

    // The dialog closes: the layout goes and the interface is dark again under its own title.
    await page.evaluate(() => window.dispatchEvent(new Event("afterprint")));
    await expect(layout).toHaveCount(0);
    expect(await page.title()).toBe(originalTitle);
    expect(await page.evaluate(() => document.documentElement.className)).toBe("dark");
    await page.emulateMedia({ media: "screen" });

    await page.getByRole("button", { name: "Costume Sheet" }).click();
    await expect.poll(() => printCalls<PrintCall>(page)).toHaveLength(2);
    expect((await printCalls<PrintCall>(page))[1]).toMatchObject({ title: `7_AnnaBerg_CostumeSheet_${today()}`, theme: "light", layout: "sheet" });
    const sections = layout.locator("[data-pdf-section]");
    await expect(sections).toHaveCount(3);
    await expect(sections.locator('[data-print-part="day-bar"]')).toHaveText(["Day 1 — Arrival", "Day 2", "Unassigned"]);
    await expect(sections.nth(0)).toContainText("Grey coat");
    await expect(sections.nth(1)).toContainText("Wedding dress");

    await page.emulateMedia({ media: "print" });
    const sheetPages = await printedPages(page, testInfo.outputDir, "sheet");
    expect(sheetPages).toHaveLength(3);
    expect(sheetPages.map((text) => /Day 1 — Arrival|Day 2|Unassigned/.exec(text)?.[0])).toEqual([
      "Day 1 — Arrival",
      "Day 2",
      "Unassigned",
    ]);
    await page.evaluate(() => window.dispatchEvent(new Event("afterprint")));
    await expect(layout).toHaveCount(0);
  });

  // The note's answer comes late, as from a busy machine: the print must still hold the note.
  test("a note typed and printed at once is in the printed list and sheet", async ({ page, server }) => {
    await stubPrint(page, ["layouts"], { afterprint: true });
    const { scenes } = await openContinuity(page, server);
    await page.route("**/invoke/update_actor_notes", async (route) => {
      const response = await route.fetch();
      await new Promise((resolve) => setTimeout(resolve, 800));
      await route.fulfill({ response });
    });
    const layouts = async () => (await printCalls<{ layouts: string[] }>(page)).map((call) => call.layouts.join(""));

    await sceneRow(page, scenes.s2.id).getByLabel("Notes").fill("Limps after the fall");
    await page.getByRole("button", { name: "Continuity List" }).click();
    await expect.poll(layouts).toHaveLength(1);
    expect((await layouts())[0]).toContain("Limps after the fall");

    await expect(page.getByTestId("print-layout")).toHaveCount(0);
    await sceneRow(page, scenes.s3.id).getByLabel("Notes").fill("Veil pinned left");
    await page.getByRole("button", { name: "Costume Sheet" }).click();
    await expect.poll(layouts).toHaveLength(2);
    expect((await layouts())[1]).toContain("Veil pinned left");
  });

  test("speaks German, apart from the two print buttons", async ({ page, server }) => {
    await stubPrint(page, ["title", "theme", "pageRule", "layout"]);
    await openContinuity(page, server, { language: "de" });
    await expect(page.getByRole("button", { name: "Zurück zu den Figuren" })).toBeVisible();
    await expect(page.getByTestId("continuity-body")).toContainText("Spieltag 1 — Arrival");
    await expect(page.getByTestId("continuity-body")).toContainText("Nicht zugeordnet");
    await expect(page.getByText("Inhaltsangabe", { exact: true })).toBeVisible();
    await expect(page.getByRole("combobox", { name: "Druckinhalt der Continuity-Liste" })).toHaveText("Beides");

    await page.getByRole("button", { name: "Costume Sheet" }).click();
    await expect.poll(() => printCalls<PrintCall>(page)).toHaveLength(1);
    const layout = page.getByTestId("print-layout");
    await expect(layout.locator('[data-print-part="day-bar"]')).toHaveText(["Spieltag 1 — Arrival", "Spieltag 2", "Nicht zugeordnet"]);
    await expect(layout.locator("th").first()).toHaveText("Szene");
    await expect(layout).toContainText("I/N");
  });
});

test("the empty continuity of a character without scenes", async ({ page, server }) => {
  await smallProduction(server);
  await server.invoke("upsert_character", {
    input: { character_name: "Loner", character_type: "principal", quantity: 1 },
  });
  await openProduction(page, server);
  await openContinuityOf(page, "Loner");
  await expect(page.getByText("This character has not been assigned to any scenes yet.")).toBeVisible();
});

// Long names, titles and notes in a narrow window and at 150 % zoom: every column keeps its content
// inside it, and whatever is shortened carries the whole text as its tooltip. The two print-content
// selects say what they are for in a label that is on screen.
for (const { language, width, zoom } of [
  { language: "en", width: 1024, zoom: null },
  { language: "en", width: 1024, zoom: 1.5 },
  { language: "de", width: 1024, zoom: 1.5 },
] as const) {
  test(`columns keep long content inside them at ${width} px and ${(zoom ?? 1) * 100} %, in ${language}`, async ({ page, server }) => {
    const b = new ProductionBuilder(server);
    await b.create("long.db", "Long");
    const day = await b.day(1, { title: "The longest day of the whole shoot" });
    const anna = await b.character({ character_name: "Anna Berg", role_number: "7" });
    const long = await b.character({ character_name: "Bartholomew Featherstonehaugh-Wiśniewska", role_number: "8" });
    const crowd = await b.character({ character_name: "Wedding guests from the bride's side", character_type: "extra", quantity: 40 });
    const coat = await b.costume(anna.id, "Extraordinarily long grey overcoat with a velvet collar");
    const scene = await b.scene({
      scene_number: "12",
      story_day_id: day.id,
      title: "A rather long scene title that does not fit",
      synopsis: "Anna arrives by ferry and everyone on the pier is soaked through while the band keeps playing a waltz for the bride.",
      int_ext: "INT/EXT",
      time_of_day: "MORNING",
    });
    for (const c of [anna, long, crowd]) await b.cast(scene.id, c.id);
    await b.cast(scene.id, anna.id, "Wet hair, collar up, the left sleeve torn at the elbow since scene twelve");
    await b.wear(scene.id, coat.id);
    if (zoom) await server.invoke("set_ui_zoom", { zoom });
    await page.setViewportSize({ width, height: 768 });
    await openProduction(page, server, { language });
    await openContinuityOf(page, "Anna Berg", language);
    const row = page.getByTestId("scene-row").first();
    await expect(row).toBeVisible();

    const faults = await row.evaluate((element) => {
      const found: string[] = [];
      for (const column of Array.from(element.children)) {
        const box = column.getBoundingClientRect();
        for (const inner of Array.from(column.querySelectorAll("*"))) {
          const r = inner.getBoundingClientRect();
          if (r.width === 0) continue;
          const text = (inner.textContent ?? "").trim().slice(0, 30);
          if (r.left < box.left - 0.5 || r.right > box.right + 0.5) found.push(`runs out of its column: ${text}`);
          // Shortened across (an ellipsis), or a text area or clamped text holding more lines than it shows.
          const clamped = inner instanceof HTMLTextAreaElement || getComputedStyle(inner).webkitLineClamp !== "none";
          const cut = inner.scrollWidth > inner.clientWidth + 1 || (clamped && inner.scrollHeight > inner.clientHeight + 1);
          const tooltip = inner.closest("[title]")?.getAttribute("title") ?? "";
          const whole = inner instanceof HTMLTextAreaElement ? inner.value : (inner.textContent ?? "");
          if (cut && inner.children.length === 0 && !tooltip.includes(whole.trim())) found.push(`cut without a tooltip: ${text}`);
        }
      }
      return found;
    });
    expect(faults).toEqual([]);

    const label = language === "de" ? "Inhalt" : "Content";
    await expect(page.getByText(label, { exact: true })).toHaveCount(2);
    for (const name of language === "de"
      ? ["Druckinhalt der Continuity-Liste", "Druckinhalt des Kostümbogens"]
      : ["Continuity List print content", "Costume Sheet print content"]) {
      const select = page.getByRole("combobox", { name });
      await expect(select).toBeVisible();
      // The label stands just before its select, on the same line.
      const [labelBox, selectBox] = await Promise.all([
        select.locator("xpath=preceding-sibling::*[1]").boundingBox(),
        select.boundingBox(),
      ]);
      expect(labelBox!.x + labelBox!.width).toBeLessThanOrEqual(selectBox!.x + 1);
      expect(Math.abs(labelBox!.y + labelBox!.height / 2 - (selectBox!.y + selectBox!.height / 2))).toBeLessThan(4);
      await expect(select.locator("xpath=preceding-sibling::*[1]")).toHaveText(label);
    }
  });
}
