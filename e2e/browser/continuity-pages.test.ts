// The fixed pages of an exported continuity list and costume sheet, laid out
// in Chromium the way the PDF export does: the measured rows must fit the
// pages they were given, and the headers and footers must match the paginator.

import os from "node:os";
import path from "node:path";
import fs from "node:fs/promises";
import type { Page } from "@playwright/test";
import { buildPrintPages, openPrintPages } from "../bench/continuity-harness/build";
import { expect, test } from "./fixtures";

let built: string;
test.beforeAll(async () => {
  built = await fs.mkdtemp(path.join(os.tmpdir(), "quillory-print-pages-"));
  await buildPrintPages(built);
});
test.afterAll(async () => {
  await fs.rm(built, { recursive: true, force: true });
});

const words = "the ferry pulls in late and everyone on the pier is soaked through while the band keeps playing".split(" ");
const text = (seed: number, count: number) => Array.from({ length: count }, (_, i) => words[(seed * 7 + i * 3) % words.length]).join(" ");

function scene(id: number, dayId: number | null, fields: Record<string, unknown> = {}) {
  return {
    id,
    scene_number: String(id),
    story_day_id: dayId,
    position: id * 10,
    title: id % 3 === 0 ? `Title ${id}` : null,
    synopsis: text(id, 8 + ((id * 13) % 50)),
    notes: null,
    location_id: 1,
    location_detail_id: id % 2 === 0 ? 2 : null,
    int_ext: "INT",
    time_of_day: id % 2 === 0 ? "NIGHT" : "DAY",
    weather: null,
    baseline_condition: null,
    page_count: null,
    shooting_date: null,
    episode: null,
    created_at: "2025-02-03 10:00:00",
    ...fields,
  };
}

const person = (id: number, name: string, role: string | null, type = "principal", quantity = 1) => ({
  id,
  role_number: role,
  character_name: name,
  actor_name: role ? `Actor ${id}` : null,
  character_type: type,
  quantity,
  sort_position: null,
  notes: null,
});

/** One character in `perDay` scenes on each of `days` story days, with costume changes and a hidden one, plus two unassigned scenes. */
function documentOf(characterId: number, name: string, role: string, days: number, perDay: number) {
  const others = [person(90, "Ben Ode", "12"), person(91, "Guests", null, "extra", 12)];
  let next = characterId * 1000;
  const story_days = Array.from({ length: days }, (_, d) => ({
    story_day: { id: d + 1, day_number: d + 1, title: d === 0 ? "Arrival" : null, date: d === 0 ? "Mon Jan 5" : null, notes: null },
    scenes: Array.from({ length: perDay }, () => {
      const id = ++next;
      return { scene: scene(id, d + 1), actor_notes: id % 4 === 0 ? text(id, 12) : null, co_principals: [others[0]], co_extras: [others[1]] };
    }),
  }));
  const unassigned_scenes = [++next, ++next].map((id) => ({ scene: scene(id, null), actor_notes: null, co_principals: [], co_extras: [] }));
  const costumes = ["Grey coat", "Wedding dress", "Raincoat"].map((costumeName, i) => ({
    id: characterId * 10 + i,
    character_id: characterId,
    name: costumeName,
    description: i === 0 ? "Wool, knee length" : null,
    notes: i === 1 ? "Veil in the box" : null,
    created_at: "2025-02-03 10:00:00",
  }));
  const entries = [...story_days.flatMap((d) => d.scenes), ...unassigned_scenes];
  const assignments = entries.map((entry, i) => ({
    scene_id: entry.scene.id,
    character_id: characterId,
    costume_id: costumes[Math.floor(i / 5) % 3].id,
    notes: i % 6 === 0 ? "Collar up" : null,
    show_in_costume_sheet: i % 7 !== 3,
  }));
  return { continuity: { character: person(characterId, name, role), story_days, unassigned_scenes }, costumes, assignments };
}

const base = {
  projectTitle: "Pilot",
  printMode: "both",
  locations: [{ id: 1, name: "Harbour", sort_position: 10, notes: null }],
  details: [{ id: 2, location_id: 1, name: "Pier 3", sort_position: 10 }],
};

interface Result {
  pages: { charIndex: number; pageNumber: number; totalPages: number; rows: number }[];
}

async function layOut(page: Page, input: object): Promise<Result> {
  return page.evaluate((i) => (window as unknown as { printPages(x: object): Promise<Result> }).printPages(i), input);
}

/** What each drawn page shows, and whether its rows fit above the footer. */
async function drawnPages(page: Page) {
  return page.locator("#pages > [data-pdf-section]").evaluateAll((sections) =>
    sections.map((section) => {
      const part = (name: string) => section.querySelector(`[data-print-part="${name}"]`);
      const rowsArea = section.querySelector("table")!.parentElement!;
      const footer = part("page-footer")!;
      const box = section.getBoundingClientRect();
      return {
        header: part("page-header")?.textContent ?? "",
        footer: footer.textContent ?? "",
        characterBlock: part("character-block")?.textContent ?? null,
        dayBar: part("day-bar")?.textContent ?? null,
        bodyRows: section.querySelectorAll("tbody > tr").length,
        rowsFit: rowsArea.scrollHeight <= rowsArea.clientHeight,
        footerInside: footer.getBoundingClientRect().bottom <= box.bottom - 40 + 0.5,
        size: [box.width, box.height],
      };
    }),
  );
}

test.describe("exported pages", () => {
  test.beforeEach(async ({ page }) => {
    await openPrintPages(page, built);
  });

  test("a continuity list fills its pages without cutting rows; footers number the pages", async ({ page }) => {
    const result = await layOut(page, { ...base, kind: "list", language: "en", documents: [documentOf(1, "Anna Berg", "7", 3, 14)] });
    const drawn = await drawnPages(page);
    expect(result.pages.length).toBeGreaterThanOrEqual(3);
    expect(drawn).toHaveLength(result.pages.length);
    drawn.forEach((d, i) => {
      expect(d.size).toEqual([794, 1122]);
      expect(d.rowsFit, `rows of page ${i + 1} fit`).toBe(true);
      expect(d.footerInside).toBe(true);
      expect(d.footer).toBe(`${i + 1} / ${drawn.length}`);
      expect(d.header).toContain("07 | Anna Berg");
      expect(d.header).toContain("Pilot");
      expect(d.bodyRows).toBe(result.pages[i].rows);
      expect(d.characterBlock).toBe(i === 0 ? "07 | Anna BergActor 1" : null);
    });
    // Every row is drawn once: 3 day headers, 42 scenes, the unassigned header and 2 scenes.
    expect(drawn.reduce((sum, d) => sum + d.bodyRows, 0)).toBe(48);
  });

  test("a costume sheet starts every story day on a page, continues it under (cont.), and keeps boxes with their scenes", async ({ page }) => {
    await layOut(page, { ...base, kind: "sheet", language: "en", documents: [documentOf(1, "Anna Berg", "7", 2, 16)] });
    const drawn = await drawnPages(page);
    const bars = drawn.map((d) => d.dayBar);
    expect(bars[0]).toBe("Day 1 — Arrival");
    expect(bars).toContain("Day 1 — Arrival (cont.)");
    expect(bars.filter((bar) => bar === "Day 2")).toHaveLength(1);
    expect(bars.at(-1)).toBe("Unassigned");
    drawn.forEach((d) => {
      expect(d.rowsFit).toBe(true);
      expect(d.footerInside).toBe(true);
    });
    expect(drawn.map((d) => d.footer)).toEqual(drawn.map((_, i) => `${i + 1} / ${drawn.length}`));
    expect(drawn.map((d) => d.characterBlock !== null)).toEqual(drawn.map((_, i) => i === 0));
    // The top box of each day's first page, none on continuation pages.
    const topBoxes = await page
      .locator("#pages > [data-pdf-section]")
      .evaluateAll((sections) => sections.map((s) => s.querySelector('[data-print-part="day-bar"] + div') !== null && !s.querySelector('[data-print-part="day-bar"]')!.textContent!.includes("(")));
    expect(topBoxes).toEqual(bars.map((bar) => !bar!.includes("(cont.)")));
  });

  test("combined documents of two characters number their footers across both, in German", async ({ page }) => {
    const result = await layOut(page, {
      ...base,
      kind: "list",
      language: "de",
      documents: [documentOf(1, "Anna Berg", "7", 2, 12), documentOf(2, "Ben Ode", "12", 1, 6)],
    });
    const drawn = await drawnPages(page);
    const total = drawn.length;
    expect(drawn.map((d) => d.footer)).toEqual(drawn.map((_, i) => `${i + 1} / ${total}`));
    const firstOfBen = result.pages.findIndex((p) => p.charIndex === 1);
    expect(firstOfBen).toBeGreaterThan(0);
    expect(drawn[firstOfBen].characterBlock).toBe("12 | Ben OdeActor 2");
    expect(drawn[firstOfBen].header).toContain("12 | Ben Ode");
    expect(drawn[firstOfBen - 1].header).toContain("07 | Anna Berg");
    const headers = await page.locator("#pages > [data-pdf-section]").first().locator("th").allTextContents();
    expect(headers).toEqual(["Szene", "Figuren", "Inhaltsangabe", "Kostüm / Notizen"]);
    drawn.forEach((d) => expect(d.rowsFit).toBe(true));
  });
});
