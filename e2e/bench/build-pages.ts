// Builds the benchmark's own pages (a bare grid, ...) with the interface's
// toolchain; they are served to the browser by the benchmark, never shipped.
import { execFileSync } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";

const ui = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../ui");

export default function buildPages() {
  execFileSync("npx", ["vite", "build", "--logLevel", "warn", "--config", "grid/bench/vite.config.mjs"], {
    cwd: ui,
    stdio: "inherit",
  });
}
