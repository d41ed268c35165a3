// How fast a character's continuity opens and how fast its continuity list is
// measured and paginated, on the large production of bench/ (5,000 scenes,
// 500 characters), with principals in 450 and 1,000 scenes.
//
//   cd e2e && npx playwright test --config bench/continuity.config.ts
//
// QUILLORY_GENERATE names the generator (default ../build/bench/quillory-generate);
// the generated production is kept in /dev/shm/quillory-continuity-bench/ between runs.

import { execFileSync } from "node:child_process";
import fs from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import type { Page } from "@playwright/test";
import { type Continuity, openProduction, showView } from "../browser/cast-builders";
import { expect, type Server, test } from "../browser/fixtures";
import { buildPrintPages, openPrintPages } from "./continuity-harness/build";

const here = path.dirname(fileURLToPath(import.meta.url));
const generator = path.resolve(here, "..", process.env.QUILLORY_GENERATE ?? "../build/bench/quillory-generate");
const cacheDir = "/dev/shm/quillory-continuity-bench";
const RUNS = 5;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fmt = (ms: number) => `${ms.toFixed(0)} ms`;

async function generatedProduction(): Promise<string> {
  const file = path.join(cacheDir, "production.db");
  try {
    await fs.access(file);
  } catch {
    await fs.mkdir(cacheDir, { recursive: true });
    execFileSync(generator, [file], { stdio: "inherit" });
  }
  return file;
}

interface Character {
  id: number;
  character_name: string;
}

/** Puts the principal into every `step`-th scene it is not yet in, with actor notes and a costume in half of them. */
async function castWidely(server: Server, principal: Character, step: number) {
  const scenes = await server.invoke<{ id: number }[]>("list_scenes");
  const costumes = await server.invoke<{ id: number }[]>("list_character_costumes", { characterId: principal.id });
  const before = await server.invoke<Continuity>("get_character_continuity", { characterId: principal.id });
  const inScene = new Set([...before.story_days.flatMap((d) => d.scenes), ...before.unassigned_scenes].map((e) => e.scene.id));
  for (let i = 0; i < scenes.length; i += step) {
    const sceneId = scenes[i].id;
    if (inScene.has(sceneId)) continue;
    await server.invoke("assign_character_to_scene", { sceneId, characterId: principal.id });
    await server.invoke("update_actor_notes", { sceneId, characterId: principal.id, actorNotes: `Notes for scene ${sceneId}, continuity to keep.` });
    if (i % 2 === 0) await server.invoke("set_scene_character_costume", { sceneId, costumeId: costumes[i % costumes.length].id });
  }
  const after = await server.invoke<Continuity>("get_character_continuity", { characterId: principal.id });
  return after.story_days.reduce((n, d) => n + d.scenes.length, 0) + after.unassigned_scenes.length;
}

/**
 * From the view switch until the continuity shows its first screenful of
 * scene rows (the list draws only the rows in view), measured inside the page.
 */
async function timeOpen(page: Page, characterId: number): Promise<{ ms: number; drawn: number; busy: number }> {
  const busy = await mainThreadBusy(page);
  const started = await page.evaluate(() => performance.now());
  await showView(page, { view: "character-continuity", characterId });
  const result = await page.evaluate(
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
  return { ...result, busy: await busy() };
}

/**
 * The time the page's main thread spent on tasks from now until the returned
 * function is called: on a machine shared with other work, wall time counts
 * the waits for the processor as well, this does not.
 */
async function mainThreadBusy(page: Page): Promise<() => Promise<number>> {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  const taskSeconds = async () =>
    (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration")!.value;
  const before = await taskSeconds();
  return async () => {
    const ms = ((await taskSeconds()) - before) * 1000;
    await cdp.detach();
    return ms;
  };
}

/**
 * The generated production with principal 1 in 1,000+ scenes and principal 2
 * in 400+, kept beside the generated file; the benchmark works on a copy.
 */
async function preparedProduction(server: Server): Promise<string> {
  const prepared = path.join(cacheDir, "production-wide.db");
  try {
    await fs.access(prepared);
    return prepared;
  } catch {
    const staging = path.join(cacheDir, `staging-${process.pid}.db`);
    await fs.copyFile(await generatedProduction(), staging);
    await server.invoke("open_project", { path: staging });
    const principals = await server.invoke<Character[]>("list_principals");
    await castWidely(server, principals.find((c) => c.character_name === "principal 1")!, 5);
    await castWidely(server, principals.find((c) => c.character_name === "principal 2")!, 12);
    await server.invoke("close_project");
    await fs.rename(staging, prepared);
    return prepared;
  }
}

async function sceneCount(server: Server, characterId: number) {
  const continuity = await server.invoke<Continuity>("get_character_continuity", { characterId });
  return continuity.story_days.reduce((n, d) => n + d.scenes.length, 0) + continuity.unassigned_scenes.length;
}

test("continuity of a principal in many scenes: opening, measuring and paginating", async ({ page, browser, server }) => {
  const work = path.join(cacheDir, `work-${process.pid}.db`);
  await fs.copyFile(await preparedProduction(server), work);
  try {
    await server.invoke("open_project", { path: work });
    const principals = await server.invoke<Character[]>("list_principals");
    const first = principals.find((c) => c.character_name === "principal 1")!;
    const second = principals.find((c) => c.character_name === "principal 2")!;
    const wide = await sceneCount(server, first.id);
    const medium = await sceneCount(server, second.id);
    expect(medium).toBeGreaterThanOrEqual(400);
    expect(wide).toBeGreaterThanOrEqual(1000);

    // Opening: a fresh page each time, so every read comes from the backend (a first launch has empty caches).
    // quillory-serve compresses answers for a browser that accepts brotli, which costs more than the
    // whole screen on a 650 kB continuity; the desktop window has no HTTP in between, so the runs
    // that count ask for uncompressed answers, and one run shows the compressed case beside them.
    const openFresh = async (compressed: boolean) => {
      const fresh = await browser.newPage();
      if (!compressed) await fresh.setExtraHTTPHeaders({ "Accept-Encoding": "identity" });
      await openProduction(fresh, server);
      const result = await timeOpen(fresh, second.id);
      await fresh.close();
      return result;
    };
    const cold: number[] = [];
    const coldBusy: number[] = [];
    let drawn = 0;
    for (let run = 0; run < RUNS; run++) {
      const result = await openFresh(false);
      cold.push(result.ms);
      coldBusy.push(result.busy);
      drawn = result.drawn;
    }
    const compressed = (await openFresh(true)).ms;
    // Again in the same page: the continuity comes from the cache and is read again behind it.
    await page.setExtraHTTPHeaders({ "Accept-Encoding": "identity" });
    await openProduction(page, server);
    const warm: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      await showView(page, { view: "costumes" });
      warm.push((await timeOpen(page, second.id)).ms);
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
    const measureBusy: number[] = [];
    const paginate: number[] = [];
    let rows = 0;
    let pages = 0;
    for (let run = 0; run < RUNS; run++) {
      const pagesPage = await browser.newPage();
      await openPrintPages(pagesPage, built);
      const busy = await mainThreadBusy(pagesPage);
      const result = await pagesPage.evaluate(
        (input) => (window as unknown as { printPages(i: object): Promise<{ measureMs: number[]; paginateMs: number[]; rowCounts: number[]; pages: unknown[] }> }).printPages(input),
        { kind: "list", language: "en", projectTitle: "Benchmark Production", printMode: "both", locations, details, documents: [{ continuity, costumes, assignments }] },
      );
      measure.push(result.measureMs[0]);
      // The page also draws every page afterwards; its busy time is an upper bound of the measuring.
      measureBusy.push(await busy());
      paginate.push(result.paginateMs[0]);
      rows = result.rowCounts[0];
      pages = result.pages.length;
      await pagesPage.close();
    }
    await fs.rm(built, { recursive: true, force: true });

    const table = [
      `| what | median | runs |`,
      `|---|---:|---|`,
      `| continuity of a principal in ${medium} scenes opens (${drawn} rows drawn), empty cache | ${fmt(median(cold))} | ${cold.map(fmt).join(", ")} |`,
      `| main thread busy while it opens | ${fmt(median(coldBusy))} | ${coldBusy.map(fmt).join(", ")} |`,
      `| the same with the answers compressed by quillory-serve (brotli) | ${fmt(compressed)} | 1 run |`,
      `| the same, opened again in the same page | ${fmt(median(warm))} | ${warm.map(fmt).join(", ")} |`,
      `| ${rows} rows of a continuity list measured (one layout pass) | ${fmt(median(measure))} | ${measure.map(fmt).join(", ")} |`,
      `| main thread busy measuring, paginating and drawing all pages | ${fmt(median(measureBusy))} | ${measureBusy.map(fmt).join(", ")} |`,
      `| the same rows paginated into ${pages} pages | ${median(paginate).toFixed(2)} ms | ${paginate.map((ms) => ms.toFixed(2)).join(", ")} |`,
    ].join("\n");
    console.log(`\n${table}\n\nload average: ${os.loadavg().map((l) => l.toFixed(1)).join(" ")} on ${os.availableParallelism()} cores\n`);

    expect(median(cold)).toBeLessThanOrEqual(500);
    expect(median(measure) + median(paginate)).toBeLessThanOrEqual(1000);
  } finally {
    await fs.rm(work, { force: true });
  }
});
