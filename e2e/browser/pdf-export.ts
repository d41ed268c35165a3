// What the PDF export tests look at: the files (pdfinfo, a page rendered by
// pdftoppm), the pages as the page drew them just before they were captured
// (the PDF pages are images, so their footers cannot be read back as text),
// the status texts the user saw, and what the paginator makes of the same data.

import { execFileSync } from "node:child_process";
import fs from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import type { Browser, Page } from "@playwright/test";
import { buildPrintPages, openPrintPages } from "../bench/continuity-harness/build";
import { expect, type Server } from "./fixtures";

export const today = () => {
  const now = new Date();
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
};

/** What a stubbed print call can record of the document at the moment the dialog would open. */
export type PrintField = "title" | "theme" | "pageRule" | "layout" | "layouts";

/**
 * Replaces the print dialog: each call records the named fields of the
 * document as the dialog would print it; with `afterprint`, the call then ends
 * as Chromium's does.
 */
export async function stubPrint(page: Page, fields: readonly PrintField[], { afterprint = false } = {}) {
  await page.addInitScript(
    ({ fields, afterprint }) => {
      const record: Record<string, () => unknown> = {
        title: () => document.title,
        theme: () => document.documentElement.className,
        pageRule: () => document.getElementById("print-export-styles")?.textContent ?? null,
        layout: () => document.querySelector("[data-print-layout]")?.getAttribute("data-print-layout") ?? null,
        layouts: () => [...document.querySelectorAll(".print-layout")].map((e) => e.textContent ?? ""),
      };
      const calls: unknown[] = [];
      (window as unknown as { printCalls: unknown[] }).printCalls = calls;
      window.print = () => {
        calls.push(Object.fromEntries(fields.map((field) => [field, record[field]()])));
        if (afterprint) setTimeout(() => window.dispatchEvent(new Event("afterprint")), 50);
      };
    },
    { fields, afterprint },
  );
}

/** The calls a stubbed print dialog recorded, in order. */
export const printCalls = <Call>(page: Page) =>
  page.evaluate(() => (window as unknown as { printCalls: unknown[] }).printCalls as Call[]);

/** A drawn page: its header and footer lines and its text, one line per text node. */
export interface DrawnPage {
  header: string;
  footer: string;
  text: string;
  /** With a token pattern: the matching words wholly on show, and those only partly (cut through by a clip). */
  shown?: string[];
  cut?: string[];
}

/**
 * The words matching `pattern` (a source text, global) in `root`: those on
 * show whole, and those a clipping box (a part of a row higher than a page, the
 * foot of a page) cuts through. Words clipped away entirely are in neither.
 * Runs in the page; what a PDF page or a printed page shows of its text, which
 * neither file can give back.
 */
function tokensOnShow(root: Element, source: string): { shown: string[]; cut: string[] } {
  const pattern = new RegExp(source, "g");
  const shown: string[] = [];
  const cut: string[] = [];
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const range = document.createRange();
  while (walker.nextNode()) {
    const node = walker.currentNode as Text;
    const clips: DOMRect[] = [];
    // The boxes that clip within the page (or layout) itself; what lies around it is not drawn.
    for (let e = node.parentElement; e; e = e === root ? null : e.parentElement) {
      if (getComputedStyle(e).overflowY !== "visible") clips.push(e.getBoundingClientRect());
    }
    for (const match of node.data.matchAll(pattern)) {
      range.setStart(node, match.index!);
      range.setEnd(node, match.index! + match[0].length);
      const box = range.getBoundingClientRect();
      if (box.height === 0) continue;
      if (clips.every((clip) => box.top >= clip.top - 0.5 && box.bottom <= clip.bottom + 0.5)) shown.push(match[0]);
      else if (clips.every((clip) => box.bottom > clip.top && box.top < clip.bottom)) cut.push(match[0]);
    }
  }
  return { shown, cut };
}

/** The words matching `token` on show in each element matching `selector` now (a printed layout, say). */
export function visibleTokens(page: Page, selector: string, token: RegExp): Promise<{ shown: string[]; cut: string[] }[]> {
  return page.evaluate(
    ({ selector, source, find }) => {
      const tokens = new Function(`return (${find})`)() as typeof tokensOnShow;
      return Array.from(document.querySelectorAll(selector), (root) => tokens(root, source));
    },
    { selector, source: token.source, find: tokensOnShow.toString() },
  );
}

export interface ExportRecord {
  /** Each distinct set of pages that stood in the page at once, in order (one per written file). */
  pageSets: DrawnPage[][];
  /** The status texts in the order shown. */
  statuses: string[];
}

/**
 * Watches the page from its first script on: every time the set of export
 * pages in the document changes, their texts are kept; every text that a
 * status element (role "status") shows is kept. Print layouts (which have no
 * page footer) do not count.
 */
export async function recordExports(page: Page, { tokens }: { tokens?: RegExp } = {}) {
  await page.addInitScript(({ source, find }) => {
    const onShow = source && find ? (new Function(`return (${find})`)() as typeof tokensOnShow) : null;
    const record = { pageSets: [] as unknown[][], statuses: [] as string[] };
    (window as unknown as { exportRecord: typeof record }).exportRecord = record;
    let last = "";
    const textLines = (root: Element) => {
      const lines: string[] = [];
      const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      while (walker.nextNode()) lines.push(walker.currentNode.textContent ?? "");
      return lines.join("\n");
    };
    new MutationObserver(() => {
      for (const status of document.querySelectorAll('[role="status"]')) {
        const text = (status.textContent ?? "").trim();
        if (text !== "" && record.statuses.at(-1) !== text) record.statuses.push(text);
      }
      const pages = [...document.querySelectorAll("[data-pdf-section]")]
        .filter((s) => s.querySelector('[data-print-part="page-footer"]'))
        .map((s) => ({
          header: s.querySelector('[data-print-part="page-header"]')?.textContent ?? "",
          footer: s.querySelector('[data-print-part="page-footer"]')?.textContent ?? "",
          text: textLines(s),
          ...(onShow ? onShow(s, source!) : {}),
        }));
      const key = JSON.stringify(pages.map((p) => [p.header, p.footer]));
      if (pages.length === 0) last = "";
      else if (key !== last) {
        last = key;
        record.pageSets.push(pages);
      }
    }).observe(document, { subtree: true, childList: true, characterData: true });
  }, { source: tokens?.source ?? null, find: tokens ? tokensOnShow.toString() : null });
}

export const exportRecord = (page: Page) =>
  page.evaluate(() => (window as unknown as { exportRecord: ExportRecord }).exportRecord);

/**
 * Starts an export with `start` and waits until it is over: the watch of
 * `recordExports` saw the status it ends on (shown for a moment only, so a busy
 * page may never be caught showing it) and the status has left the page.
 */
export async function exportUntilEnd(page: Page, start: () => Promise<unknown>, ending: string | RegExp = "Done", timeout = 120_000) {
  const before = (await exportRecord(page)).statuses.length;
  await start();
  const ends = (text: string) => (typeof ending === "string" ? text === ending : ending.test(text));
  await expect
    .poll(async () => (await exportRecord(page)).statuses.slice(before).find(ends) ?? null, { timeout })
    .not.toBeNull();
  await expect(page.getByRole("status")).toHaveCount(0, { timeout });
}

export interface PdfFacts {
  pages: number;
  /** Page size in points, as pdfinfo prints it. */
  size: string;
  bytes: number;
}

export async function pdfFacts(file: string): Promise<PdfFacts> {
  const info = execFileSync("pdfinfo", [file], { encoding: "utf8" });
  const pages = Number(/^Pages:\s+(\d+)/m.exec(info)![1]);
  const size = /^Page size:\s+([\d.]+ x [\d.]+) pts/m.exec(info)![1];
  await keepForViewing(file);
  return { pages, size, bytes: (await fs.stat(file)).size };
}

export const PORTRAIT = "1058.67 x 1496";
export const LANDSCAPE = "1496 x 1058.67";

/** One page of the file drawn by pdftoppm at 30 dpi, as RGB samples. */
function pagePixels(file: string, pageNumber: number): { width: number; height: number; rgb: Buffer } {
  const ppm = execFileSync("pdftoppm", ["-r", "30", "-f", String(pageNumber), "-l", String(pageNumber), file], {
    maxBuffer: 64 * 1024 * 1024,
  });
  // P6 header: magic, width, height, maximum value, each followed by one blank.
  let offset = 0;
  const fields: number[] = [];
  while (fields.length < 4) {
    while (/\s/.test(String.fromCharCode(ppm[offset]))) offset++;
    let end = offset;
    while (!/\s/.test(String.fromCharCode(ppm[end]))) end++;
    const word = ppm.subarray(offset, end).toString();
    fields.push(word === "P6" ? 0 : Number(word));
    offset = end;
  }
  const [, width, height] = fields;
  return { width, height, rgb: ppm.subarray(offset + 1) };
}

/**
 * The mean brightness of a page (0 black to 255 white) and the share of its
 * pixels that are not near-white. A page captured in the dark theme is dark;
 * an empty capture is white.
 */
export function renderedPage(file: string, pageNumber = 1): { brightness: number; inked: number } {
  const { width, height, rgb } = pagePixels(file, pageNumber);
  let sum = 0;
  let inked = 0;
  for (let i = 0; i < width * height; i++) {
    const value = (rgb[i * 3] + rgb[i * 3 + 1] + rgb[i * 3 + 2]) / 3;
    sum += value;
    if (value < 200) inked++;
  }
  return { brightness: sum / (width * height), inked: inked / (width * height) };
}

/**
 * The share of pixels of page `pageNumber` of file `a` that have no pixel of
 * like colour within one pixel around them in file `b` (1 when the sizes
 * differ): a shift of a line by a pixel does not count, a changed colour does.
 */
export function pageDifference(a: string, b: string, pageNumber: number): number {
  const one = pagePixels(a, pageNumber);
  const two = pagePixels(b, pageNumber);
  const { width, height } = one;
  if (width !== two.width || height !== two.height) return 1;
  const like = (p: number, q: number) =>
    Math.abs(one.rgb[p] - two.rgb[q]) + Math.abs(one.rgb[p + 1] - two.rgb[q + 1]) + Math.abs(one.rgb[p + 2] - two.rgb[q + 2]) <= 48;
  let differing = 0;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const p = (y * width + x) * 3;
      let found = false;
      for (let dy = -1; dy <= 1 && !found; dy++) {
        for (let dx = -1; dx <= 1 && !found; dx++) {
          const yy = y + dy;
          const xx = x + dx;
          if (yy >= 0 && yy < height && xx >= 0 && xx < width) found = like(p, (yy * width + xx) * 3);
        }
      }
      if (!found) differing++;
    }
  }
  return differing / (width * height);
}

/** With QUILLORY_KEEP_PDF set to a folder, every checked PDF is copied there to be looked at. */
async function keepForViewing(file: string) {
  const dir = process.env.QUILLORY_KEEP_PDF;
  if (!dir) return;
  await fs.mkdir(dir, { recursive: true });
  await fs.copyFile(file, path.join(dir, `${Date.now()}-${path.basename(file)}`));
}

/** The files in a folder, by name. */
export async function filesIn(dir: string): Promise<string[]> {
  try {
    return (await fs.readdir(dir)).sort();
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === "ENOENT") return [];
    throw error;
  }
}

export interface PaginatedPage {
  charIndex: number;
  pageNumber: number;
  totalPages: number;
}

/** The page that lays out exported documents with the interface's own modules, built once per worker. */
let pagesBuilt: Promise<string> | undefined;
export function printPagesBuilt(): Promise<string> {
  pagesBuilt ??= fs.mkdtemp(path.join(os.tmpdir(), "quillory-print-pages-")).then(buildPrintPages);
  return pagesBuilt;
}

/**
 * What the paginator makes of these characters' documents, read from the
 * backend as the export reads them, laid out in a page of its own.
 */
export async function paginatorPages(
  browser: Browser,
  server: Server,
  options: { kind: "list" | "sheet"; language: "en" | "de"; characterIds: number[] },
): Promise<PaginatedPage[]> {
  const [locations, details, settings] = await Promise.all([
    server.invoke("list_locations"),
    server.invoke("list_all_location_details"),
    server.invoke<{ continuity_print_mode?: string; costume_sheet_print_mode?: string }>("get_project_settings"),
  ]);
  const documents = [];
  for (const characterId of options.characterIds) {
    documents.push({
      continuity: await server.invoke("get_character_continuity", { characterId }),
      costumes: await server.invoke("list_character_costumes", { characterId }),
      assignments: await server.invoke("list_character_scene_costumes", { characterId }),
    });
  }
  const printMode =
    (options.kind === "list" ? settings.continuity_print_mode : settings.costume_sheet_print_mode) ?? "both";
  const page = await browser.newPage();
  try {
    await openPrintPages(page, await printPagesBuilt());
    const result = (await page.evaluate((input) => window.printPages!(input), {
      kind: options.kind,
      language: options.language,
      projectTitle: "Pilot",
      printMode,
      locations,
      details,
      documents,
    })) as { pages: PaginatedPage[] };
    return result.pages;
  } finally {
    await page.close();
  }
}

/** "1 / n" … "n / n". */
export const footersOf = (count: number) => Array.from({ length: count }, (_, i) => `${i + 1} / ${count}`);
