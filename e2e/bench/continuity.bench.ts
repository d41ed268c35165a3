// How fast a character's continuity opens and how fast its continuity list is
// measured and paginated, on the large production of bench/ (5,000 scenes,
// 500 characters), with principals in 450 and 1,000 scenes.
//
//   cd e2e && npx playwright test -c bench/playwright.config.ts continuity
//
// QUILLORY_GENERATE names the generator (default ../build/bench/quillory-generate);
// the generated production is kept in /dev/shm/quillory-continuity-bench/ between runs.

import fs from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import type { Page } from "@playwright/test";
import { type Continuity, openProduction } from "../browser/cast-builders";
import { expect, type Server, test } from "../browser/fixtures";
import { buildPrintPages, openPrintPages } from "./continuity-harness/build";
import { largeProduction } from "./measure";

const cacheDir = "/dev/shm/quillory-continuity-bench";
const RUNS = 5;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fmt = (ms: number) => `${ms.toFixed(0)} ms`;

interface Character {
  id: number;
  character_name: string;
}

/** Puts the principal into every `step`-th scene (from `offset`) it is not yet in, with actor notes and a costume in half of them. */
async function castWidely(server: Server, principal: Character, step: number, offset = 0) {
  const scenes = await server.invoke<{ id: number }[]>("list_scenes");
  const costumes = await server.invoke<{ id: number }[]>("list_character_costumes", { characterId: principal.id });
  const before = await server.invoke<Continuity>("get_character_continuity", { characterId: principal.id });
  const inScene = new Set([...before.story_days.flatMap((d) => d.scenes), ...before.unassigned_scenes].map((e) => e.scene.id));
  for (let i = offset; i < scenes.length; i += step) {
    const sceneId = scenes[i].id;
    if (inScene.has(sceneId)) continue;
    await server.invoke("assign_character_to_scene", { sceneId, characterId: principal.id });
    await server.invoke("update_actor_notes", { sceneId, characterId: principal.id, actorNotes: `Notes for scene ${sceneId}, continuity to keep.` });
    if (i % 2 === 0) await server.invoke("set_scene_character_costume", { sceneId, costumeId: costumes[i % costumes.length].id });
  }
  const after = await server.invoke<Continuity>("get_character_continuity", { characterId: principal.id });
  return after.story_days.reduce((n, d) => n + d.scenes.length, 0) + after.unassigned_scenes.length;
}

const sidebarView = (page: Page, name: string) =>
  page.getByRole("complementary").getByRole("button", { name, exact: true }).click();

/**
 * From the click on the principal's row in the characters list until the
 * continuity shows its first screenful of scene rows (the list draws only the
 * rows in view), measured inside the page.
 */
async function timeOpen(page: Page, name: string): Promise<{ ms: number; drawn: number }> {
  await sidebarView(page, "Characters");
  await page.getByRole("tab", { name: "Characters", exact: true }).click();
  const row = page.getByRole("main").getByText(name, { exact: true });
  await row.waitFor();
  const started = await page.evaluate(() => performance.now());
  await row.click();
  return page.evaluate(
    (started) =>
      new Promise<{ ms: number; drawn: number }>((resolve) => {
        const rows = () => document.querySelectorAll('[data-testid="scene-row"]');
        const body = () => document.querySelector('[data-testid="continuity-body"]');
        const check = () => {
          const view = body()?.getBoundingClientRect();
          const last = [...rows()].at(-1)?.getBoundingClientRect();
          // Drawn once the rows reach the bottom of the visible list.
          if (view && last && last.bottom >= view.bottom) resolve({ ms: performance.now() - started, drawn: rows().length });
          else requestAnimationFrame(check);
        };
        check();
      }),
    started,
  );
}

/**
 * The generated production with principal 1 in 1,000+ scenes and principals
 * 2 to 7 in 400+ each, kept beside the generated file; the benchmark works on a copy.
 */
async function preparedProduction(server: Server): Promise<string> {
  const prepared = path.join(cacheDir, "production-wide-v2.db");
  try {
    await fs.access(prepared);
    return prepared;
  } catch {
    const staging = path.join(cacheDir, `staging-${process.pid}.db`);
    await fs.copyFile(largeProduction(path.join(cacheDir, "production.db")), staging);
    await server.invoke("open_project", { path: staging });
    const principals = await server.invoke<Character[]>("list_principals");
    await castWidely(server, principals.find((c) => c.character_name === "principal 1")!, 5);
    for (let k = 2; k <= 7; k++) await castWidely(server, principals.find((c) => c.character_name === `principal ${k}`)!, 12, k);
    await server.invoke("close_project");
    await fs.rename(staging, prepared);
    return prepared;
  }
}

async function sceneCount(server: Server, characterId: number) {
  const continuity = await server.invoke<Continuity>("get_character_continuity", { characterId });
  return continuity.story_days.reduce((n, d) => n + d.scenes.length, 0) + continuity.unassigned_scenes.length;
}

test("continuity of a principal in many scenes: opening, measuring and paginating", async ({ browser, server }) => {
  const work = path.join(cacheDir, `work-${process.pid}.db`);
  await fs.copyFile(await preparedProduction(server), work);
  try {
    await server.invoke("open_project", { path: work });
    const principals = await server.invoke<Character[]>("list_principals");
    const byName = (name: string) => principals.find((c) => c.character_name === name)!;
    const first = byName("principal 1");
    const wide = await sceneCount(server, first.id);
    expect(wide).toBeGreaterThanOrEqual(1000);
    const others = [2, 3, 4, 5, 6, 7].map((k) => byName(`principal ${k}`));
    const counts = await Promise.all(others.map((c) => sceneCount(server, c.id)));
    for (const count of counts) expect(count).toBeGreaterThanOrEqual(400);

    const freshPage = async () => {
      const fresh = await browser.newPage();
      await openProduction(fresh, server);
      return fresh;
    };

    // A character opened for the first time in a running interface: its reads come from the backend.
    const uncached: number[] = [];
    let drawn = 0;
    const running = await freshPage();
    await timeOpen(running, first.character_name); // the interface has been used before
    for (const character of others.slice(1)) {
      const result = await timeOpen(running, character.character_name);
      uncached.push(result.ms);
      drawn = result.drawn;
    }
    // Opened again: from the cache, read again behind it.
    const cached: number[] = [];
    for (const character of others.slice(1)) {
      cached.push((await timeOpen(running, character.character_name)).ms);
    }
    await running.close();

    // The first screen after the interface has started: the page's own code runs for the first time too.
    const firstScreen: number[] = [];
    for (let run = 0; run < 3; run++) {
      const fresh = await freshPage();
      firstScreen.push((await timeOpen(fresh, others[0].character_name)).ms);
      await fresh.close();
    }

    // Measuring and paginating the continuity list of the principal in 1,000+ scenes.
    const [continuity, locations, details, costumes, assignments] = await Promise.all([
      server.invoke<Continuity>("get_character_continuity", { characterId: first.id }),
      server.invoke("list_locations"),
      server.invoke("list_all_location_details"),
      server.invoke("list_character_costumes", { characterId: first.id }),
      server.invoke("list_character_scene_costumes", { characterId: first.id }),
    ]);
    const built = await fs.mkdtemp(path.join(os.tmpdir(), "quillory-print-pages-"));
    await buildPrintPages(built);
    const measure: number[] = [];
    const paginate: number[] = [];
    let rows = 0;
    let pages = 0;
    for (let run = 0; run < RUNS; run++) {
      const pagesPage = await browser.newPage();
      await openPrintPages(pagesPage, built);
      const result = await pagesPage.evaluate(
        (input) => (window as unknown as { printPages(i: object): Promise<{ measureMs: number[]; paginateMs: number[]; rowCounts: number[]; pages: unknown[] }> }).printPages(input),
        { kind: "list", language: "en", projectTitle: "Benchmark Production", printMode: "both", locations, details, documents: [{ continuity, costumes, assignments }] },
      );
      measure.push(result.measureMs[0]);
      paginate.push(result.paginateMs[0]);
      rows = result.rowCounts[0];
      pages = result.pages.length;
      await pagesPage.close();
    }
    await fs.rm(built, { recursive: true, force: true });

    const table = [
      `| what | median | runs |`,
      `|---|---:|---|`,
      `| continuity of a principal in ${counts.slice(1).join(", ")} scenes, opened for the first time (${drawn} rows drawn) | ${fmt(median(uncached))} | ${uncached.map(fmt).join(", ")} |`,
      `| the same continuities opened again (from the cache) | ${fmt(median(cached))} | ${cached.map(fmt).join(", ")} |`,
      `| first screen after start-up (page code cold, ${counts[0]} scenes) | ${fmt(median(firstScreen))} | ${firstScreen.map(fmt).join(", ")} |`,
      `| ${rows} rows of a continuity list measured (one layout pass) | ${fmt(median(measure))} | ${measure.map(fmt).join(", ")} |`,
      `| the same rows paginated into ${pages} pages | ${median(paginate).toFixed(2)} ms | ${paginate.map((ms) => ms.toFixed(2)).join(", ")} |`,
    ].join("\n");
    console.log(`\n${table}\n\nload average: ${os.loadavg().map((l) => l.toFixed(1)).join(" ")} on ${os.availableParallelism()} cores\n`);

    expect(median(uncached)).toBeLessThanOrEqual(500);
    expect(median(measure) + median(paginate)).toBeLessThanOrEqual(1000);
  } finally {
    await fs.rm(work, { force: true });
  }
});
