import { describe, expect, it, vi } from "vitest";
import { beginPrintJob, endPrintJobs, type Orientation, PRINT_STYLE_ID, type PrintHost, printDocument } from "./print-job";

/**
 * Just enough of a page for a print job: a title, a theme class, a head of style elements, one
 * event, timers, and a host's print call that the test answers (or fails) when it likes.
 */
function fakePage(theme: "light" | "dark", { desktop = false } = {}) {
  const classes = new Set<string>([theme]);
  const head: { id: string; textContent: string }[] = [];
  const listeners = new Set<() => void>();
  const timers = new Map<number, () => void>();
  let nextTimer = 1;
  const printed: Orientation[] = [];
  const answers: { resolve: () => void; reject: (error: unknown) => void }[] = [];
  const doc = {
    title: "Quillory",
    documentElement: {
      classList: {
        contains: (name: string) => classes.has(name),
        replace: (from: string, to: string) => classes.delete(from) && (classes.add(to), true),
      },
    },
    head: {
      appendChild: (element: { id: string; textContent: string }) => {
        head.push(element);
        return element;
      },
    },
    getElementById: (id: string) => head.find((element) => element.id === id) ?? null,
    createElement: () => {
      const element = {
        id: "",
        textContent: "",
        remove: () => {
          const at = head.indexOf(element);
          if (at >= 0) head.splice(at, 1);
        },
      };
      return element;
    },
  };
  const host = {
    document: doc,
    addEventListener: (_type: string, listener: () => void) => listeners.add(listener),
    removeEventListener: (_type: string, listener: () => void) => listeners.delete(listener),
    setTimeout: (handler: () => void, ms: number) => {
      expect(ms).toBe(5000);
      timers.set(nextTimer, handler);
      return nextTimer++;
    },
    clearTimeout: (id: number) => timers.delete(id),
    print: (orientation: Orientation) => {
      printed.push(orientation);
      return new Promise<void>((resolve, reject) => answers.push({ resolve, reject }));
    },
    answersWhenDialogCloses: desktop,
  } as unknown as PrintHost;
  return {
    host,
    doc,
    theme: () => [...classes].join(" "),
    styles: () => head.map((element) => `${element.id}: ${element.textContent}`),
    afterprint: () => [...listeners].forEach((listener) => listener()),
    runTimers: () => [...timers.values()].forEach((handler) => handler()),
    pending: () => ({ listeners: listeners.size, timers: timers.size }),
    printed,
    /** The host answers the oldest open print call; awaited, so that the job has heard it. */
    answer: async (outcome: "closed" | "failed" = "closed") => {
      const call = answers.shift()!;
      if (outcome === "closed") call.resolve();
      else call.reject("a print is already under way");
      await new Promise((settle) => setTimeout(settle, 0));
    },
  };
}

describe("print jobs", () => {
  it("prints under the given title, page rule and light theme, and restores all three once", () => {
    const page = fakePage("dark");
    const onAfterPrint = vi.fn();
    beginPrintJob({ title: "7_Anna_ContinuityList_2025-02-03", orientation: "portrait", onAfterPrint }, page.host);
    expect(page.doc.title).toBe("7_Anna_ContinuityList_2025-02-03");
    expect(page.styles()).toEqual([`${PRINT_STYLE_ID}: @media print { @page { size: portrait; margin: 0.5in; } }`]);
    expect(page.theme()).toBe("light");

    page.afterprint();
    page.afterprint();
    page.runTimers();
    expect(page.doc.title).toBe("Quillory");
    expect(page.styles()).toEqual([]);
    expect(page.theme()).toBe("dark");
    expect(onAfterPrint).toHaveBeenCalledOnce();
    expect(page.pending()).toEqual({ listeners: 0, timers: 0 });
  });

  it.each([
    ["the fallback timer, when afterprint never comes", (page: ReturnType<typeof fakePage>) => page.runTimers()],
    ["the host, when it knows the dialog has closed", () => endPrintJobs()],
  ])("ends through %s", (_what, end) => {
    const page = fakePage("dark");
    const onAfterPrint = vi.fn();
    beginPrintJob({ title: "T", onAfterPrint }, page.host);
    end(page);
    expect([page.doc.title, page.theme(), page.styles().length]).toEqual(["Quillory", "dark", 0]);
    expect(onAfterPrint).toHaveBeenCalledOnce();
    expect(page.pending()).toEqual({ listeners: 0, timers: 0 });
  });

  it("leaves a light theme and an untitled job's title alone; landscape is the default", () => {
    const page = fakePage("light");
    page.doc.title = "Kept";
    const end = beginPrintJob({}, page.host);
    expect(page.styles()).toEqual([`${PRINT_STYLE_ID}: @media print { @page { size: landscape; margin: 0.5in; } }`]);
    expect([page.doc.title, page.theme()]).toEqual(["Kept", "light"]);
    end();
    expect([page.doc.title, page.theme()]).toEqual(["Kept", "light"]);
  });

  it("keeps the dark theme when asked not to force the light one", () => {
    const page = fakePage("dark");
    beginPrintJob({ forceLightMode: false }, page.host);
    expect(page.theme()).toBe("dark");
  });

  it("a second job replaces the page rule and takes the title as it then is", () => {
    const page = fakePage("dark");
    const endFirst = beginPrintJob({ title: "first", orientation: "portrait" }, page.host);
    const endSecond = beginPrintJob({ title: "second", orientation: "landscape" }, page.host);
    expect(page.styles()).toEqual([`${PRINT_STYLE_ID}: @media print { @page { size: landscape; margin: 0.5in; } }`]);
    endSecond();
    expect(page.doc.title).toBe("first");
    endFirst();
    expect([page.doc.title, page.theme(), page.styles().length]).toEqual(["Quillory", "dark", 0]);
  });

  it("hands every job's orientation to the host, so that a portrait job after a landscape one prints portrait", async () => {
    const page = fakePage("dark", { desktop: true });
    printDocument({ title: "overview", orientation: "landscape" }, page.host);
    await page.answer();
    printDocument({ title: "list", orientation: "portrait" }, page.host);
    await page.answer();
    printDocument({ title: "untitled orientation" }, page.host);
    await page.answer();
    expect(page.printed).toEqual(["landscape", "portrait", "landscape"]);
  });

  it("in the desktop window keeps the job while the dialog is open, however long, and ends it when the shell answers", async () => {
    const page = fakePage("dark", { desktop: true });
    const onAfterPrint = vi.fn();
    printDocument({ title: "list", orientation: "portrait", onAfterPrint }, page.host);
    expect(page.pending()).toEqual({ listeners: 1, timers: 0 });
    page.runTimers();
    expect([page.doc.title, page.theme(), onAfterPrint.mock.calls.length]).toEqual(["list", "light", 0]);

    // A cancelled dialog fires no afterprint; the answer alone ends the job, so the next print can start.
    await page.answer();
    expect([page.doc.title, page.theme(), page.styles().length]).toEqual(["Quillory", "dark", 0]);
    expect(onAfterPrint).toHaveBeenCalledOnce();
    expect(page.pending()).toEqual({ listeners: 0, timers: 0 });
  });

  it.each([
    ["the desktop window", true],
    ["a browser", false],
  ])("in %s a failed print call ends the job at once", async (_host, desktop) => {
    const page = fakePage("dark", { desktop });
    const onAfterPrint = vi.fn();
    printDocument({ title: "list", onAfterPrint }, page.host);
    await page.answer("failed");
    expect([page.doc.title, page.theme()]).toEqual(["Quillory", "dark"]);
    expect(onAfterPrint).toHaveBeenCalledOnce();
  });

  it("in a browser keeps the job after the print call has returned, until afterprint or the fallback", async () => {
    const page = fakePage("dark");
    const onAfterPrint = vi.fn();
    printDocument({ title: "list", onAfterPrint }, page.host);
    await page.answer();
    expect([page.doc.title, page.theme(), onAfterPrint.mock.calls.length]).toEqual(["list", "light", 0]);
    page.runTimers();
    expect(onAfterPrint).toHaveBeenCalledOnce();
  });
});
