// writePdf with its libraries and the backend replaced: what reaches the
// backend, and when nothing does.

import { beforeEach, describe, expect, it, vi } from "vitest";

const saved: { path: string; data: string }[] = [];
let saveFailure: unknown = null;
vi.mock("../base/api/commands", () => ({
  savePdfToPath: async (path: string, data: string) => {
    if (saveFailure !== null) throw saveFailure;
    saved.push({ path, data });
    return null;
  },
}));

// Every page draws as a canvas of its section's size; the encoder makes an image of `imageBytes`.
let imageBytes = 1000;
vi.mock("html2canvas", () => ({
  default: async (section: { width: number; height: number }) => ({ width: section.width, height: section.height }),
}));
vi.mock("./page-image", () => ({
  encodePage: async (canvas: { width: number; height: number }) => ({
    colorSpace: "DeviceGray",
    width: canvas.width,
    height: canvas.height,
    data: new Uint8Array(imageBytes),
  }),
  decodeParameters: () => "",
}));

const documents: { pages: number; images: unknown[] }[] = [];
vi.mock("jspdf", () => {
  class FakePdf {
    state = { pages: 1, images: [] as unknown[] };
    constructor() {
      documents.push(this.state);
    }
    static API = {};
    addPage() {
      this.state.pages++;
    }
    addImage(...args: unknown[]) {
      this.state.images.push(args);
    }
    output() {
      return `%PDF pages=${this.state.pages}`;
    }
  }
  return { jsPDF: FakePdf };
});

const { exportFailureText, MAX_PDF_BYTES, PdfTooLargeError, writePdf } = await import("./pdf-writer");

function container(sections: { width: number; height: number }[]) {
  return { querySelectorAll: () => sections } as unknown as HTMLElement;
}
const page = { width: 794, height: 1122 };

beforeEach(() => {
  saved.length = 0;
  documents.length = 0;
  saveFailure = null;
  imageBytes = 1000;
  vi.stubGlobal("requestAnimationFrame", (callback: () => void) => setTimeout(callback, 0));
  vi.stubGlobal("document", {
    createElement: () => ({ setAttribute() {}, remove() {} }),
    head: { appendChild() {} },
  });
});

describe("writePdf", () => {
  it("saves one page per section as base64 at the path", async () => {
    await expect(writePdf(container([page, page, page]), "/out/a.pdf")).resolves.toBe(true);
    expect(documents[0].pages).toBe(3);
    expect(saved).toEqual([{ path: "/out/a.pdf", data: btoa("%PDF pages=3") }]);
  });

  it("skips pages that draw as nothing, and writes no file when none is left", async () => {
    await expect(writePdf(container([{ width: 0, height: 1122 }, page]), "/out/a.pdf")).resolves.toBe(true);
    expect(documents[0].images).toHaveLength(1);
    await expect(writePdf(container([{ width: 794, height: 0 }]), "/out/b.pdf")).resolves.toBe(false);
    expect(saved.map((file) => file.path)).toEqual(["/out/a.pdf"]);
  });

  it("names the path and the backend's message when saving fails", async () => {
    saveFailure = "Failed to write PDF: No such file or directory";
    const failure = writePdf(container([page]), "/missing/a.pdf");
    await expect(failure).rejects.toThrow("Failed to save PDF to /missing/a.pdf: Failed to write PDF: No such file or directory");
    expect(String(await failure.catch((error: unknown) => error))).toMatch(/^Error: Failed to save PDF to /);
  });

  it("stops a PDF larger than the limit before it is built or sent", async () => {
    imageBytes = 400 * 1024;
    const failure = writePdf(container(Array.from({ length: 10 }, () => page)), "/out/big.pdf", { maxBytes: 3 * 1024 * 1024 });
    await expect(failure).rejects.toBeInstanceOf(PdfTooLargeError);
    // The eighth page crosses 3 MB; the two after it are never drawn.
    expect(documents[0].images).toHaveLength(7);
    expect(saved).toEqual([]);
    expect(MAX_PDF_BYTES).toBeGreaterThan(3 * 1024 * 1024);
  });

  it("ends silently when the caller stops it", async () => {
    let drawn = 0;
    const stop = () => drawn++ >= 1;
    await expect(writePdf(container([page, page, page]), "/out/a.pdf", { shouldStop: stop })).resolves.toBe(false);
    expect(saved).toEqual([]);
  });
});

describe("exportFailureText", () => {
  const t = (key: string, options?: Record<string, unknown>) => `${key} ${JSON.stringify(options)}`;

  it("gives a failed save's message once, without the error's class name", async () => {
    saveFailure = "Failed to write PDF: No such file or directory";
    const error = await writePdf(container([page]), "/missing/a.pdf").catch((failure: unknown) => failure);
    expect(exportFailureText(error, t)).toBe("Failed to save PDF to /missing/a.pdf: Failed to write PDF: No such file or directory");
  });

  it.each([
    ["a renderer's TypeError", new TypeError("Cannot read properties of null"), "Cannot read properties of null"],
    ["a command's plain message", "No project open", "No project open"],
    ["a PDF over the limit, in the interface's words", new PdfTooLargeError(100 * 1024 * 1024), 'bulk_export_pdf_too_large {"limit":100}'],
  ])("%s", (_label, error, expected) => {
    expect(exportFailureText(error, t)).toBe(expected);
  });
});
