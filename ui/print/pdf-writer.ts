// Turns rendered pages into one PDF file: every `data-pdf-section` inside the
// container becomes one PDF page, drawn by html2canvas at twice its size and
// placed as a full-page image by jsPDF; the finished file goes to the backend
// as base64. Both libraries are loaded on the first export, not with the
// interface.

import { savePdfToPath } from "../base/api/commands";
import { errorMessage } from "../base/api/errors";
import { LIGHT_THEME_CSS } from "./light-theme";
import { A4_LONG_SIDE_PX, PORTRAIT_WIDTH_PX } from "./page-model";
import { decodeParameters, encodePage, type PageImage } from "./page-image";
import type { Translate } from "./print-text";

export const CAPTURE_SCALE = 2;

/**
 * The largest PDF an export writes. The file travels to the backend as one
 * base64 text inside one JSON request, and at the end of an export the
 * renderer holds the page images, the PDF, its base64 form and the request
 * body at once, about 4.7 times the PDF. Measured in headless Chromium 156
 * against quillory-serve, that load passes at 128 MiB of PDF (8.9 s, 473 MiB
 * of script heap) and the renderer runs out of memory at 192 MiB; 100 MiB
 * leaves room for the PDF writer's own transient copies. At the 160-190 KB a
 * dense page costs, that is more than 500 pages in one file.
 */
export const MAX_PDF_BYTES = 100 * 1024 * 1024;

/** What a PDF costs beyond its page images: page objects, content streams, the cross-reference table. */
const PDF_OVERHEAD_PER_PAGE = 600;

export class PdfTooLargeError extends Error {
  constructor(readonly limitBytes: number) {
    super(`The PDF would be larger than ${Math.round(limitBytes / (1024 * 1024))} MB`);
    this.name = "PdfTooLargeError";
  }
}

/**
 * What an export says went wrong: the error's own message ("Failed to save PDF
 * to …"), not its string form, which would put the class name "Error: " before it.
 */
export function exportFailureText(error: unknown, t: Translate): string {
  return error instanceof PdfTooLargeError
    ? t("bulk_export_pdf_too_large", { limit: Math.round(error.limitBytes / (1024 * 1024)) })
    : errorMessage(error);
}

export interface PageSize {
  orientation: "landscape" | "portrait";
  width: number;
  height: number;
}

/** The page in the PDF writer's pixel unit: A4 at 96 pixels per inch, turned for `landscape`. */
export function pageSize(orientation: string | undefined): PageSize {
  return orientation === "landscape"
    ? { orientation: "landscape", width: A4_LONG_SIDE_PX, height: PORTRAIT_WIDTH_PX }
    : { orientation: "portrait", width: PORTRAIT_WIDTH_PX, height: A4_LONG_SIDE_PX };
}

/** The sections a container is cut into: its `data-pdf-section` elements, else the container itself. */
export function pdfSections(container: HTMLElement): HTMLElement[] {
  const sections = Array.from(container.querySelectorAll<HTMLElement>("[data-pdf-section]"));
  return sections.length > 0 ? sections : [container];
}

export interface WritePdfOptions {
  orientation?: string;
  /** Asked before every page and before saving: true ends the write silently, without a file. */
  shouldStop?: () => boolean;
  maxBytes?: number;
  /** Told after every page that was captured (for progress and measurements). */
  onPage?: (page: { index: number; count: number; bytes: number }) => void;
}

type Html2Canvas = (typeof import("html2canvas"))["default"];
type JsPdf = (typeof import("jspdf"))["jsPDF"];

const PAGE_IMAGE_FORMAT = "QUILLORYPAGE";
const pendingImages = new Map<string, PageImage>();
let imageCount = 0;

function binaryString(bytes: Uint8Array): string {
  let text = "";
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + chunk) as unknown as number[]);
  }
  return text;
}

/** Teaches jsPDF the page images of `encodePage`: already deflated, written as they are. */
function registerPageImages(jsPDF: JsPdf) {
  const api = jsPDF.API as unknown as Record<string, unknown>;
  if (typeof api[`process${PAGE_IMAGE_FORMAT}`] === "function") return;
  api[`process${PAGE_IMAGE_FORMAT}`] = (_data: Uint8Array, index: number, alias: string) => {
    const image = pendingImages.get(alias);
    if (!image) throw new Error(`No page image ${alias}`);
    pendingImages.delete(alias);
    return {
      data: binaryString(image.data),
      width: image.width,
      height: image.height,
      colorSpace: image.colorSpace,
      bitsPerComponent: 8,
      filter: "FlateDecode",
      decodeParameters: decodeParameters(image),
      index,
      alias,
    };
  };
}

let libraries: Promise<{ html2canvas: Html2Canvas; jsPDF: JsPdf }> | undefined;

function loadLibraries() {
  libraries ??= Promise.all([import("html2canvas"), import("jspdf")]).then(
    ([html2canvasModule, jspdfModule]) => {
      registerPageImages(jspdfModule.jsPDF);
      return { html2canvas: html2canvasModule.default, jsPDF: jspdfModule.jsPDF };
    },
    (error: unknown) => {
      // A failed chunk load is not remembered: the next export tries again.
      libraries = undefined;
      throw error;
    },
  );
  return libraries;
}

/** Resolves after the next frame has been painted, so that a status set before shows. */
export function afterNextPaint(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}

/**
 * html2canvas copies the whole document into a frame for every capture. Only
 * the head (the stylesheets) and the path down to the section are copied
 * here, so the work of one capture is one page, however large the interface
 * or the other pages around it are.
 */
function onlyThePage(section: HTMLElement) {
  return (element: Element) => {
    if (element.contains(section) || section.contains(element)) return false;
    return !element.ownerDocument.head.contains(element);
  };
}

/**
 * html2canvas finds the baseline of every font by placing a tiny image after a
 * sample text in a hidden box at the end of the page's body; the interface's
 * reset makes images blocks, which puts that image below the text and draws
 * every line of a page several pixels too low (and cut off in boxes that hide
 * their overflow). The image is inline again while an export draws.
 */
const BASELINE_PROBE_CSS = "body > div:last-child > span + img { display: inline !important; }";

function withBaselineProbeFixed(): () => void {
  const style = document.createElement("style");
  style.setAttribute("data-pdf-export", "");
  style.textContent = BASELINE_PROBE_CSS;
  document.head.appendChild(style);
  return () => style.remove();
}

function lightCopy(document: Document) {
  const root = document.documentElement;
  // The interface's zoom and dark theme do not reach the pages.
  root.style.removeProperty("zoom");
  root.classList.remove("dark");
  const style = document.createElement("style");
  style.textContent = LIGHT_THEME_CSS;
  document.head.appendChild(style);
}

/**
 * Writes the pages inside `container` to `path` as one PDF. Resolves with true
 * when the file is written, with false without writing when there is no page
 * with content (or the caller stopped it);
 * rejects when a page cannot be drawn, the PDF would be too large, or the
 * backend cannot save it.
 */
export async function writePdf(container: HTMLElement, path: string, options: WritePdfOptions = {}): Promise<boolean> {
  const { shouldStop = () => false, maxBytes = MAX_PDF_BYTES, onPage } = options;
  const size = pageSize(options.orientation);
  const { html2canvas, jsPDF } = await loadLibraries();
  const sections = pdfSections(container);

  const restore = withBaselineProbeFixed();
  try {
    return await writeSections(sections, path, size, html2canvas, jsPDF, { shouldStop, maxBytes, onPage });
  } finally {
    restore();
  }
}

async function writeSections(
  sections: HTMLElement[],
  path: string,
  size: PageSize,
  html2canvas: Html2Canvas,
  jsPDF: JsPdf,
  { shouldStop, maxBytes, onPage }: Required<Pick<WritePdfOptions, "shouldStop" | "maxBytes">> & Pick<WritePdfOptions, "onPage">,
): Promise<boolean> {
  const doc = new jsPDF({ orientation: size.orientation, unit: "px", format: [size.width, size.height] });
  let added = 0;
  let bytes = 0;
  for (const [index, section] of sections.entries()) {
    if (index > 0) await afterNextPaint();
    if (shouldStop()) return false;
    const canvas = await html2canvas(section, {
      scale: CAPTURE_SCALE,
      useCORS: true,
      logging: false,
      backgroundColor: "#ffffff",
      windowWidth: size.width,
      ignoreElements: onlyThePage(section),
      onclone: lightCopy,
    });
    if (canvas.width === 0 || canvas.height === 0) continue;
    const image = await encodePage(canvas);
    // The canvas's memory goes now, not when the collector gets to it.
    canvas.width = 0;
    canvas.height = 0;
    bytes += image.data.length + PDF_OVERHEAD_PER_PAGE;
    if (bytes > maxBytes) throw new PdfTooLargeError(maxBytes);
    const alias = `page-${++imageCount}`;
    pendingImages.set(alias, image);
    if (added > 0) doc.addPage([size.width, size.height], size.orientation);
    doc.addImage(image.data, PAGE_IMAGE_FORMAT, 0, 0, size.width, size.height, alias, "NONE");
    added++;
    onPage?.({ index, count: sections.length, bytes: image.data.length });
  }
  if (added === 0 || shouldStop()) return false;

  // The PDF's bytes as base64, as a data URI would carry them, without the
  // extra copy of the URI itself. Assembling, encoding and sending each pass
  // over the whole file; a frame between them keeps the page from stalling
  // longer than one page's capture at the end of a large export.
  await afterNextPaint();
  const pdf = doc.output();
  if (pdf.length > maxBytes) throw new PdfTooLargeError(maxBytes);
  await afterNextPaint();
  const base64 = btoa(pdf);
  await afterNextPaint();
  try {
    await savePdfToPath(path, base64);
  } catch (error) {
    throw new Error(`Failed to save PDF to ${path}: ${errorMessage(error)}`, { cause: error });
  }
  return true;
}
