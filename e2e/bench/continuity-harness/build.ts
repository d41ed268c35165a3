// Builds the print-pages page with the interface's own Vite and React, so it
// draws with exactly the modules the application ships.

import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import type { Page } from "@playwright/test";

const here = path.dirname(fileURLToPath(import.meta.url));
const uiDir = path.resolve(here, "../../../ui");
const uiModule = (file: string) => import(pathToFileURL(path.join(uiDir, "node_modules", file)).href);

export async function buildPrintPages(outDir: string): Promise<string> {
  const vite = await uiModule("vite/dist/node/index.js");
  const react = (await uiModule("@vitejs/plugin-react/dist/index.js")).default;
  await vite.build({
    configFile: false,
    root: here,
    base: "./",
    logLevel: "warn",
    plugins: [react()],
    resolve: {
      // The page lives outside ui/, so its bare imports are taken from ui's packages.
      alias: [{ find: /^(react|react-dom|react-i18next|i18next)(\/.*)?$/, replacement: path.join(uiDir, "node_modules/$1$2") }],
    },
    build: { outDir, emptyOutDir: true, minify: false, chunkSizeWarningLimit: 5000 },
  });
  return outDir;
}

const ORIGIN = "http://print-pages.test";

/** Opens the built page in `page`, served from `dir` under a made-up origin. */
export async function openPrintPages(page: Page, dir: string) {
  const fs = await import("node:fs/promises");
  await page.route(`${ORIGIN}/**`, async (route) => {
    const file = path.join(dir, new URL(route.request().url()).pathname);
    const type = file.endsWith(".js") ? "text/javascript" : file.endsWith(".css") ? "text/css" : "text/html";
    await route.fulfill({ body: await fs.readFile(file), contentType: type });
  });
  await page.goto(`${ORIGIN}/index.html`);
  await page.waitForFunction(() => typeof window.printPages === "function");
}
