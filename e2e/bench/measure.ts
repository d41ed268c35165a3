// Measuring tools shared by the interface benchmarks. Every time is taken in
// the page (event time stamps and the frame after the change), so that the
// test runner's own delays do not count.

import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
import fs from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import type { Locator, Page, Route } from "@playwright/test";
import type { Server } from "../browser/fixtures";

const here = path.dirname(fileURLToPath(import.meta.url));

const generator = path.resolve(here, "..", process.env.QUILLORY_GENERATE ?? "../build/bench/quillory-generate");

/** The large production of bench/ at `file`: generated on first use, kept for the runs after. */
export function largeProduction(file: string): string {
  if (!existsSync(file)) {
    mkdirSync(path.dirname(file), { recursive: true });
    execFileSync(generator, [file], { stdio: "inherit" });
  }
  return file;
}

/** In-page helpers, installed once per page load. */
const PROBES = `
window.__bench ??= {
  afterPaint() {
    return new Promise((resolve) =>
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve(performance.now());
        channel.port2.postMessage(null);
      }),
    );
  },
  async until(check) {
    while (!check()) await new Promise((resolve) => requestAnimationFrame(resolve));
    return window.__bench.afterPaint();
  },
  longTasks: [],
  observeLongTasks() {
    window.__bench.longTasks = [];
    window.__bench.observer?.disconnect();
    window.__bench.observer = new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.__bench.longTasks.push(entry.duration);
    });
    window.__bench.observer.observe({ type: "longtask" });
  },
};
`;

export async function installProbes(page: Page) {
  await page.evaluate(PROBES);
}

/** Milliseconds from pressing the pointer on `target` to the frame that first shows `selector`. */
export async function clickToPaint(page: Page, target: Locator, selector: string): Promise<number> {
  await installProbes(page);
  await page.evaluate((selector) => {
    const bench = (window as any).__bench;
    bench.result = new Promise((resolve) => {
      window.addEventListener(
        "pointerdown",
        (event) => {
          void bench
            .until(() => document.querySelector(selector) !== null)
            .then((painted: number) => resolve(painted - event.timeStamp));
        },
        { capture: true, once: true },
      );
    });
  }, selector);
  await target.click();
  return page.evaluate(() => (window as any).__bench.result);
}

export interface KeyFigures {
  latencies: number[];
  longTasks: number[];
}

/**
 * Types `count` letters into the focused editor, one at a time, and takes for
 * each the time from its keydown to the frame that shows it.
 */
export async function keyToPaint(page: Page, count: number, delayMs = 40): Promise<KeyFigures> {
  await installProbes(page);
  await page.evaluate(() => {
    const bench = (window as any).__bench;
    bench.latencies = [];
    bench.onKey = (event: KeyboardEvent) => {
      void bench.afterPaint().then((painted: number) => bench.latencies.push(painted - event.timeStamp));
    };
    window.addEventListener("keydown", bench.onKey, true);
    bench.observeLongTasks();
  });
  for (let i = 0; i < count; i++) {
    await page.keyboard.press(String.fromCharCode(97 + (i % 26)));
    await page.waitForTimeout(delayMs);
  }
  await page.waitForTimeout(200);
  return page.evaluate(() => {
    const bench = (window as any).__bench;
    window.removeEventListener("keydown", bench.onKey, true);
    bench.observer.disconnect();
    return { latencies: bench.latencies, longTasks: bench.longTasks };
  });
}

/** Rows of the grid in the page, spacer rows not counted. */
export const renderedRows = (page: Page) => page.locator("tbody tr[data-index]").count();

/** Scrolls the grid to its last row, letting the virtualiser measure its way there. */
export async function scrollGridToEnd(page: Page, lastIndex: number) {
  for (let attempt = 0; attempt < 50; attempt++) {
    await page.evaluate(() => {
      const container = document.querySelector<HTMLElement>('[data-slot="spreadsheet-grid"] > div');
      container!.scrollTop = container!.scrollHeight;
    });
    await page.waitForTimeout(100);
    if ((await page.locator(`tbody tr[data-index="${lastIndex}"]`).count()) > 0) return;
  }
  throw new Error(`row ${lastIndex} never rendered`);
}

export async function scrollGridToTop(page: Page) {
  await page.evaluate(() => {
    document.querySelector<HTMLElement>('[data-slot="spreadsheet-grid"] > div')!.scrollTop = 0;
  });
  await page.waitForTimeout(200);
}

/**
 * Dispatches a paste of `text` into the focused editor as the browser would,
 * and returns the milliseconds until the frame in which `selector` holds `expected`.
 */
export async function pasteToPaint(page: Page, text: string, selector: string, expected: string): Promise<number> {
  await installProbes(page);
  return page.evaluate(
    async ({ text, selector, expected }) => {
      const bench = (window as any).__bench;
      const transfer = new DataTransfer();
      transfer.setData("text/plain", text);
      const start = performance.now();
      bench.pastedAt = start;
      document.activeElement!.dispatchEvent(
        new ClipboardEvent("paste", { clipboardData: transfer, bubbles: true, cancelable: true }),
      );
      const painted = await bench.until(
        () => (document.querySelector(selector) as HTMLInputElement | null)?.value === expected,
      );
      return painted - start;
    },
    { text, selector, expected },
  );
}

/**
 * An init script: every answer of a command the page sends, by the page's
 * clock, in `window.__answers[command]`.
 */
export function watchAnswers() {
  const w = window as unknown as { __answers: Record<string, number[]>; fetch: typeof fetch };
  w.__answers = {};
  const plain = w.fetch.bind(window);
  w.fetch = async (...args: Parameters<typeof fetch>) => {
    const response = await plain(...args);
    const command = /\/invoke\/([a-z_]+)/.exec(String(args[0]))?.[1];
    if (command) (w.__answers[command] ??= []).push(performance.now());
    return response;
  };
}

/** Milliseconds from the last `pasteToPaint` to the `count`-th answer of `command` since the page loaded. */
export async function pastedToAnswered(page: Page, command: string, count: number): Promise<number> {
  await page.waitForFunction(
    ({ command, count }) => ((window as any).__answers[command]?.length ?? 0) >= count,
    { command, count },
    { polling: 50, timeout: 600_000 },
  );
  return page.evaluate(
    ({ command, count }) => (window as any).__answers[command][count - 1] - (window as any).__bench.pastedAt,
    { command, count },
  );
}

/**
 * Pastes `text` into the focused cell and waits until `count` more answers of
 * `command` (the last write of each row) came back; milliseconds from the
 * paste to the last of them, and to the first answer of `read` after it (the
 * list read once after the run), when given. Needs `watchAnswers`.
 */
export async function pasteToSaved(
  page: Page,
  text: string,
  command: string,
  count: number,
  read?: string,
): Promise<{ saved: number; read?: number }> {
  return page.evaluate(
    async ({ text, command, count, read }) => {
      const answers = (window as unknown as { __answers: Record<string, number[]> }).__answers;
      const before = answers[command]?.length ?? 0;
      const readsBefore = read ? (answers[read]?.length ?? 0) : 0;
      const transfer = new DataTransfer();
      transfer.setData("text/plain", text);
      const start = performance.now();
      document.activeElement!.dispatchEvent(new ClipboardEvent("paste", { clipboardData: transfer, bubbles: true, cancelable: true }));
      const wait = (done: () => boolean) =>
        new Promise<void>((resolve) => {
          const poll = () => (done() ? resolve() : setTimeout(poll, 20));
          poll();
        });
      await wait(() => (answers[command]?.length ?? 0) >= before + count);
      const saved = answers[command][before + count - 1] - start;
      if (!read) return { saved };
      const last = answers[command][before + count - 1];
      await wait(() => (answers[read] ?? []).slice(readsBefore).some((t) => t >= last));
      return { saved, read: answers[read].slice(readsBefore).find((t) => t >= last)! - start };
    },
    { text, command, count, read },
  );
}

/** A block of tab-separated lines, as a spreadsheet puts it on the clipboard. */
export function tsvBlock(lines: number, line: (i: number) => string[]): string {
  return Array.from({ length: lines }, (_, i) => line(i).join("\t")).join("\n") + "\n";
}

export function median(values: readonly number[]) {
  return percentile(values, 50);
}

export function percentile(values: readonly number[], p: number) {
  const sorted = [...values].sort((a, b) => a - b);
  if (sorted.length === 0) return NaN;
  const rank = Math.min(sorted.length - 1, Math.max(0, Math.ceil((p / 100) * sorted.length) - 1));
  return sorted[rank];
}

/**
 * Serves the files of a page built by build-pages.ts under a path of the
 * backend's own origin; returns the page's base URL.
 */
export async function servePage(page: Page, server: Server, name: string, root = path.join(here, ".pages", name)) {
  const origin = new URL(server.url).origin;
  const prefix = `${origin}/bench/${name}/`;
  await page.route(`${prefix}**`, async (route: Route) => {
    const file = new URL(route.request().url()).pathname.slice(`/bench/${name}/`.length) || "index.html";
    const body = await fs.readFile(path.join(root, file));
    const type = file.endsWith(".js")
      ? "text/javascript"
      : file.endsWith(".css")
        ? "text/css"
        : file.endsWith(".woff2")
          ? "font/woff2"
          : "text/html";
    await route.fulfill({ body, contentType: type });
  });
  return prefix;
}

export interface Figure {
  name: string;
  value: string;
  goal?: string;
}

/** Prints a benchmark's figures and keeps them in results/<bench>.json. */
export async function report(bench: string, figures: Figure[]) {
  const width = Math.max(...figures.map((figure) => figure.name.length));
  console.log(`\n${bench}`);
  for (const figure of figures) {
    console.log(`  ${figure.name.padEnd(width)}  ${figure.value}${figure.goal ? `   (goal ${figure.goal})` : ""}`);
  }
  await fs.mkdir(path.join(here, "results"), { recursive: true });
  await fs.writeFile(path.join(here, "results", `${bench}.json`), JSON.stringify(figures, null, 2));
}

export const ms = (value: number) => `${value.toFixed(1)} ms`;
