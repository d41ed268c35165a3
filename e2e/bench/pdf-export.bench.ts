// PDF export on the large production of bench/ (5,000 scenes, 200 principals
// in about 90 scenes each): one PDF of 20 continuity lists of about 40 scenes
// (the bulk dialog's episode filter brings each principal down to that), and
// the overview of one episode (625 scenes), both started as a user does.
//
//   cd e2e && BENCH_SKIP_BUILD=1 npx playwright test -c bench/playwright.config.ts pdf-export
//
// QUILLORY_GENERATE names the generator (default ../build/bench/quillory-generate);
// the generated production is shared with continuity.bench.ts in /dev/shm.
//
// Times are taken in the page. A page's time runs from one html2canvas clone
// of the document (its iframe appearing) to the next, so it holds the page's
// rendering and its addition to the PDF; the last page runs until the status
// says the file is written. Frame gaps come from a requestAnimationFrame loop
// running through the export, long tasks from PerformanceObserver.

import fs from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import type { Page } from "@playwright/test";
import { type Continuity, openProduction } from "../browser/cast-builders";
import { expect, type Server, test } from "../browser/fixtures";
import { pdfFacts, renderedPage } from "../browser/pdf-export";
import { largeProduction, median, percentile, report } from "./measure";

const cacheDir = "/dev/shm/quillory-continuity-bench";
const LISTS = 20;
const SCENES_PER_LIST = 40;

interface ExportTrace {
  start: number;
  clones: number[];
  /** When html2canvas removed each clone: the page is drawn. */
  cloneEnds: number[];
  statuses: { at: number; text: string }[];
  frameGaps: number[];
  /** When each gap ended. */
  frameAt: number[];
  longTasks: { start: number; duration: number }[];
}

/** Installed before the interface loads; `__pdfBench.arm()` starts a trace, `__pdfBench.trace()` returns it. */
const PROBE = () => {
  const state = {
    armed: false,
    trace: { start: 0, clones: [] as number[], cloneEnds: [] as number[], statuses: [] as { at: number; text: string }[], frameGaps: [] as number[], frameAt: [] as number[], longTasks: [] as { start: number; duration: number }[] },
  };
  let lastFrame = 0;
  const frame = (now: number) => {
    if (!state.armed) return;
    if (lastFrame) {
      state.trace.frameGaps.push(now - lastFrame);
      state.trace.frameAt.push(now);
    }
    lastFrame = now;
    requestAnimationFrame(frame);
  };
  const note = (text: string | null) => {
    const trimmed = (text ?? "").trim();
    const last = state.trace.statuses.at(-1)?.text;
    if (state.armed && trimmed.length < 300 && /^(Generating .*…|Done|Export failed: [\s\S]*)$/.test(trimmed) && last !== trimmed) {
      state.trace.statuses.push({ at: performance.now(), text: trimmed });
    }
  };
  new MutationObserver((mutations) => {
    if (!state.armed) return;
    for (const m of mutations) {
      if (m.type === "characterData") note(m.target.textContent);
      for (const node of m.removedNodes) {
        if (node instanceof HTMLIFrameElement && node.className === "html2canvas-container") state.trace.cloneEnds.push(performance.now());
      }
      for (const node of m.addedNodes) {
        if (node instanceof HTMLIFrameElement && node.className === "html2canvas-container") state.trace.clones.push(performance.now());
        else if (node.nodeType === Node.TEXT_NODE) note(node.textContent);
        else if (node instanceof Element && node.childElementCount < 10 && !node.querySelector("[data-pdf-section]")) note(node.textContent);
      }
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
  new PerformanceObserver((list) => {
    if (!state.armed) return;
    for (const entry of list.getEntries()) state.trace.longTasks.push({ start: entry.startTime, duration: entry.duration });
  }).observe({ type: "longtask" });
  (window as unknown as { __pdfBench: unknown }).__pdfBench = {
    arm() {
      state.armed = true;
      state.trace = { start: performance.now(), clones: [], cloneEnds: [], statuses: [], frameGaps: [], frameAt: [], longTasks: [] };
      lastFrame = 0;
      requestAnimationFrame(frame);
    },
    trace() {
      state.armed = false;
      return state.trace;
    },
    /** Whether the status has said this since the trace began (the overlay may be gone again). */
    said(text: string) {
      return state.trace.statuses.some((status) => status.text === text);
    },
  };
};

const arm = (page: Page) => page.evaluate(() => (window as unknown as { __pdfBench: { arm(): void } }).__pdfBench.arm());
const trace = (page: Page) => page.evaluate(() => (window as unknown as { __pdfBench: { trace(): ExportTrace } }).__pdfBench.trace());

/**
 * Waits until the status has said "Done". It says so for a moment only before the overlay closes,
 * and a locator polled from outside can miss that moment while the page is busy; the probe keeps
 * every status it saw.
 */
const untilDone = (page: Page) =>
  page.waitForFunction(() => (window as unknown as { __pdfBench: { said(text: string): boolean } }).__pdfBench.said("Done"), undefined, {
    timeout: 10 * 60_000,
    polling: 250,
  });

interface Figures {
  pages: number;
  bytes: number;
  totalMs: number;
  captureMs: number;
  pageMs: number[];
  longestGap: number;
  /** From the last page drawn to Done: the PDF's text made and saved. */
  writeMs: number;
  /** The longest frame gaps, each with the capture time of the page it fell in (or where else it fell). */
  worstGaps: string[];
  overlong: number;
  longTasks: { start: number; duration: number }[];
  statusUpdates: number;
  longestStatusGap: number;
  look: { brightness: number; inked: number };
}

async function figuresOf(page: Page, file: string): Promise<Figures> {
  const t = await trace(page);
  const done = t.statuses.find((s) => s.text === "Done");
  expect(done, JSON.stringify(t.statuses.map((s) => s.text))).toBeTruthy();
  const facts = await pdfFacts(file);
  expect(t.clones.length).toBe(facts.pages);
  // A page runs from its clone to the next page's; the last one until its clone is removed and one
  // more page's share of the work after the clone (encoding, adding to the PDF) has passed.
  const tails = t.clones.slice(0, -1).map((_, i) => t.clones[i + 1] - t.cloneEnds[i]);
  const lastDrawn = t.cloneEnds.at(-1)! + median(tails.length ? tails : [0]);
  const pageMs = t.clones.map((at, i) => (t.clones[i + 1] ?? lastDrawn) - at);
  const writeMs = done!.at - lastDrawn;
  const firstStatus = t.statuses[0].at;
  const statusTimes = t.statuses.map((s) => s.at);
  const statusGaps = statusTimes.slice(1).map((at, i) => at - statusTimes[i]);
  // Where each frame gap fell: in the capture of page k, before the first page, or in writing the file.
  const placeOf = (start: number, end: number) => {
    const k = t.clones.findIndex((at, i) => start >= at && start < (t.clones[i + 1] ?? lastDrawn));
    if (k >= 0) return end <= (t.clones[k + 1] ?? lastDrawn) ? `page ${k + 1} of ${pageMs[k].toFixed(0)} ms` : `from page ${k + 1} (${pageMs[k].toFixed(0)} ms) on`;
    return start < (t.clones[0] ?? 0) ? "before the first page" : "writing the file";
  };
  // Gaps that began in page k and lasted longer than page k's whole capture.
  const overlong = t.frameGaps.filter((gap, i) => {
    const start = t.frameAt[i] - gap;
    const k = t.clones.findIndex((at, j) => start >= at && start < (t.clones[j + 1] ?? lastDrawn));
    return k >= 0 && gap > pageMs[k];
  }).length;
  const worstGaps = t.frameGaps
    .map((gap, i) => ({ gap, end: t.frameAt[i] }))
    .sort((a, b) => b.gap - a.gap)
    .slice(0, 3)
    .map(({ gap, end }) => `${gap.toFixed(0)} ms (${placeOf(end - gap, end)})`);
  return {
    worstGaps,
    overlong,
    writeMs,
    pages: facts.pages,
    bytes: facts.bytes,
    totalMs: done!.at - t.start,
    captureMs: done!.at - firstStatus,
    pageMs,
    longestGap: Math.max(...t.frameGaps),
    longTasks: t.longTasks,
    statusUpdates: t.statuses.length,
    longestStatusGap: statusGaps.length ? Math.max(...statusGaps) : 0,
    look: renderedPage(file, 1),
  };
}

const kb = (bytes: number) => `${(bytes / 1024).toFixed(0)} KB`;
const s = (ms: number) => `${(ms / 1000).toFixed(1)} s`;
const msf = (ms: number) => `${ms.toFixed(0)} ms`;

function summary(name: string, f: Figures, extra: string) {
  return [
    { name: `${name}: what`, value: extra },
    { name: `${name}: pages`, value: String(f.pages) },
    { name: `${name}: time per page, median / p90 / max`, value: `${msf(median(f.pageMs))} / ${msf(percentile(f.pageMs, 90))} / ${msf(Math.max(...f.pageMs))}`, goal: "median <= 1000 ms" },
    { name: `${name}: total (click on Export to Done)`, value: `${s(f.totalMs)} (from the first status ${s(f.captureMs)}, of it writing the file ${msf(f.writeMs)})` },
    { name: `${name}: bytes per page`, value: `${kb(f.bytes / f.pages)} (file ${(f.bytes / 1024 / 1024).toFixed(1)} MB)`, goal: "<= 400 KB" },
    { name: `${name}: longest frame gaps`, value: f.worstGaps.join(", "), goal: "<= the capture of the page it falls in" },
    { name: `${name}: frame gaps longer than the capture of their page`, value: String(f.overlong), goal: "0" },
    {
      name: `${name}: long tasks`,
      value: `${f.longTasks.length}, longest ${msf(Math.max(0, ...f.longTasks.map((l) => l.duration)))}, over 1 s: ${f.longTasks.filter((l) => l.duration > 1000).length}`,
    },
    { name: `${name}: status updates / longest time between two`, value: `${f.statusUpdates} / ${s(f.longestStatusGap)}` },
    { name: `${name}: page 1 brightness / inked share`, value: `${f.look.brightness.toFixed(0)} / ${(f.look.inked * 100).toFixed(1)} %` },
  ];
}

/** A copy of the generated production, open in the backend and in the page (probe installed); removed afterwards. */
async function withLargeProduction(page: Page, server: Server, run: (outDir: string) => Promise<void>) {
  const work = path.join(cacheDir, `pdf-work-${process.pid}.db`);
  const outDir = path.join(cacheDir, `pdf-out-${process.pid}`);
  await fs.copyFile(largeProduction(path.join(cacheDir, "production.db")), work);
  await fs.mkdir(outDir, { recursive: true });
  try {
    await server.invoke("open_project", { path: work });
    await page.addInitScript(PROBE);
    await openProduction(page, server);
    await run(outDir);
  } finally {
    await fs.rm(work, { force: true });
    await fs.rm(outDir, { recursive: true, force: true });
  }
}

const machine = () => ({
  name: "machine",
  value: `${os.availableParallelism()} cores, load average ${os
    .loadavg()
    .map((l) => l.toFixed(1))
    .join(" ")}`,
});

test("one PDF of 20 continuity lists of about 40 scenes", async ({ page, server, dialogs }) => {
  await withLargeProduction(page, server, async (outDir) => {
    const principals = await server.invoke<{ id: number; character_name: string; actor_name: string | null }[]>("list_principals");
    const continuities = new Map<number, Continuity>();
    for (const p of principals) continuities.set(p.id, await server.invoke<Continuity>("get_character_continuity", { characterId: p.id }));
    const episodesOf = (c: Continuity) => [...c.story_days.flatMap((d) => d.scenes), ...c.unassigned_scenes].map((e) => e.scene.episode);
    // The fewest episodes whose scenes give the principals about 40 scenes each.
    const allEpisodes = [...new Set(principals.flatMap((p) => episodesOf(continuities.get(p.id)!)))]
      .filter((e): e is string => !!e)
      .sort();
    let episodes = allEpisodes.slice(0, 1);
    for (let k = 1; k <= allEpisodes.length; k++) {
      episodes = allEpisodes.slice(0, k);
      const counts = principals.map((p) => episodesOf(continuities.get(p.id)!).filter((e) => episodes.includes(e!)).length);
      if (median(counts) >= SCENES_PER_LIST) break;
    }
    const inFilter = (p: { id: number }) => episodesOf(continuities.get(p.id)!).filter((e) => episodes.includes(e!)).length;
    const chosen = [...principals].sort((a, b) => Math.abs(inFilter(a) - SCENES_PER_LIST) - Math.abs(inFilter(b) - SCENES_PER_LIST)).slice(0, LISTS);
    const sceneCounts = chosen.map(inFilter);

    await page.getByRole("complementary").getByRole("button", { name: "Characters", exact: true }).click();
    await page.getByRole("button", { name: "Continuity List", exact: true }).click();
    const dialog = page.getByRole("dialog", { name: "Export Continuity List" });
    await dialog.getByRole("button", { name: "Add", exact: true }).click();
    for (const p of chosen) {
      await page.getByPlaceholder("Search characters…").fill(p.character_name);
      const label = p.actor_name ? `${p.character_name} (${p.actor_name})` : p.character_name;
      await page.getByRole("option", { name: label, exact: true }).click();
    }
    await page.keyboard.press("Escape");
    for (const episode of episodes) await dialog.getByRole("button", { name: episode, exact: true }).click();
    await dialog.getByRole("button", { name: "Save as PDF", exact: true }).click();
    const file = path.join(outDir, "lists.pdf");
    dialogs.answerPrompt(file);
    await arm(page);
    await dialog.getByRole("button", { name: `Export (${LISTS})` }).click();
    await untilDone(page);
    const figures = await figuresOf(page, file);
    const what = `${LISTS} principals in episodes ${episodes.join(", ")}: ${Math.min(...sceneCounts)} to ${Math.max(...sceneCounts)} scenes, ${sceneCounts.reduce((a, b) => a + b, 0)} in all`;
    await report("pdf-export-lists", [...summary("lists", figures, what), machine()]);
    expect(median(figures.pageMs)).toBeLessThanOrEqual(1000);
    expect(figures.bytes / figures.pages).toBeLessThanOrEqual(400 * 1024);
  });
});

test("the overview of one episode", async ({ page, server, dialogs }) => {
  await withLargeProduction(page, server, async (outDir) => {
    await page.getByRole("complementary").getByRole("button", { name: "Overview", exact: true }).click();
    await page.getByRole("button", { name: "Episodes" }).click();
    await page.getByRole("option", { name: "E1", exact: true }).click();
    await page.keyboard.press("Escape");
    const file = path.join(outDir, "overview.pdf");
    dialogs.answerPrompt(file);
    await arm(page);
    await page.getByRole("button", { name: "Export PDF" }).click();
    await untilDone(page);
    const figures = await figuresOf(page, file);
    await report("pdf-export-overview", [...summary("overview", figures, "episode E1 (625 scenes)"), machine()]);
    expect(median(figures.pageMs)).toBeLessThanOrEqual(1000);
    expect(figures.bytes / figures.pages).toBeLessThanOrEqual(400 * 1024);
  });
});
