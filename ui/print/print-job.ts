// A print job around the system print dialog: for its duration the document
// has the job's title, a page-size rule and the light theme; afterwards all
// three go back. The job ends when the page hears `afterprint`, at the latest
// after a fallback time, or when the host ends it (`endPrintJobs`), whichever
// comes first, and it ends once. In the desktop window the shell's print call
// answers only once its dialog has closed and the page has been handed to the
// printer: there the job ends with that answer and has no fallback time, which
// could take the layout away while the dialog is still open.

import { shell } from "../base/api/shell";

export type Orientation = "landscape" | "portrait";

export interface PrintJobOptions {
  /** The document title while printing: what the print dialog proposes as the file name. */
  title?: string;
  orientation?: Orientation;
  forceLightMode?: boolean;
  onAfterPrint?: () => void;
  /** How long to wait for `afterprint` before ending the job anyway; null waits for the event or the host. */
  fallbackMs?: number | null;
}

export const PRINT_STYLE_ID = "print-export-styles";
export const PRINT_FALLBACK_MS = 5000;

/** What a print job touches; the page itself, or a stand-in in tests. */
export interface PrintHost {
  document: Pick<Document, "title" | "documentElement" | "head" | "getElementById" | "createElement">;
  addEventListener(type: "afterprint", listener: () => void): void;
  removeEventListener(type: "afterprint", listener: () => void): void;
  setTimeout(handler: () => void, ms: number): number;
  clearTimeout(id: number): void;
  /** Opens the print dialog with the page setup turned as given; settles once the host has answered. */
  print(orientation: Orientation): Promise<void>;
  /** The host answers the print call only once its dialog has closed (the desktop window). */
  answersWhenDialogCloses: boolean;
}

/** The page runs in the desktop window (WebKitGTK), as the shell itself decides by its message handler. */
export const printsInDesktopWindow = (): boolean => window.webkit?.messageHandlers?.quillory !== undefined;

const pageHost = (): PrintHost => ({
  document,
  addEventListener: (type, listener) => window.addEventListener(type, listener),
  removeEventListener: (type, listener) => window.removeEventListener(type, listener),
  setTimeout: (handler, ms) => window.setTimeout(handler, ms),
  clearTimeout: (id) => window.clearTimeout(id),
  // Always with the orientation: the desktop window keeps the page setup of the session's last
  // print otherwise, so a portrait list after a landscape overview would come out landscape.
  print: (orientation) => shell().print({ orientation }),
  answersWhenDialogCloses: printsInDesktopWindow(),
});

const openJobs = new Set<() => void>();

export function pageRule(orientation: Orientation): string {
  return `@media print { @page { size: ${orientation}; margin: 0.5in; } }`;
}

/** Prepares the document for printing; returns the clean-up, which runs once however often it is called. */
export function beginPrintJob(options: PrintJobOptions = {}, host: PrintHost = pageHost()): () => void {
  const { title, orientation = "landscape", forceLightMode = true, onAfterPrint, fallbackMs = PRINT_FALLBACK_MS } = options;
  const doc = host.document;
  const previousTitle = doc.title;
  if (title !== undefined) doc.title = title;

  doc.getElementById(PRINT_STYLE_ID)?.remove();
  const style = doc.createElement("style");
  style.id = PRINT_STYLE_ID;
  style.textContent = pageRule(orientation);
  doc.head.appendChild(style);

  const root = doc.documentElement.classList;
  const switchedTheme = forceLightMode && root.contains("dark");
  if (switchedTheme) root.replace("dark", "light");

  let ended = false;
  let timer: number | undefined;
  const end = () => {
    if (ended) return;
    ended = true;
    openJobs.delete(end);
    if (timer !== undefined) host.clearTimeout(timer);
    doc.title = previousTitle;
    style.remove();
    if (switchedTheme) root.replace("light", "dark");
    host.removeEventListener("afterprint", end);
    onAfterPrint?.();
  };
  openJobs.add(end);
  host.addEventListener("afterprint", end);
  if (fallbackMs !== null) timer = host.setTimeout(end, fallbackMs);
  return end;
}

/** Ends every open print job, latest first: for a host that knows when its print dialog has closed. */
export function endPrintJobs(): void {
  for (const end of [...openJobs].reverse()) end();
}

/** Starts a print job and opens the system print dialog once the document's layout is current. */
export function printDocument(options: PrintJobOptions = {}, host: PrintHost = pageHost()): () => void {
  const orientation = options.orientation ?? "landscape";
  const closesWithAnswer = host.answersWhenDialogCloses;
  const end = beginPrintJob({ ...options, orientation, ...(closesWithAnswer && { fallbackMs: null }) }, host);
  void host.document.documentElement.offsetHeight;
  // A failed call opened no dialog, so nothing is left to wait for.
  void host.print(orientation).then(closesWithAnswer ? end : undefined, end);
  return end;
}
