// Builds the pages that are not part of the interface (the grid harness) with
// the interface's toolchain. The benchmark builds them once before it runs
// (globalSetup); the grid's browser tests build their own copy.
import { execFileSync } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const ui = path.resolve(here, "../../ui");

/** Where the benchmark serves its pages from. */
export const benchPages = path.join(here, ".pages");

/** Builds the grid harness page into `outDir`. */
export function buildGridPage(outDir: string) {
  execFileSync("npx", ["vite", "build", "--logLevel", "warn", "--config", "grid/harness/vite.config.mjs"], {
    cwd: ui,
    stdio: "inherit",
    env: { ...process.env, QUILLORY_PAGE_OUT: outDir },
  });
}

export default function buildPages() {
  buildGridPage(path.join(benchPages, "grid"));
}
