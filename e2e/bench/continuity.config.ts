import { defineConfig } from "@playwright/test";
import base from "../playwright.config";

// The continuity benchmarks, run by hand: one worker, so nothing else competes for the machine.
export default defineConfig({
  ...base,
  testDir: ".",
  testMatch: "continuity.bench.ts",
  outputDir: "../test-results/bench",
  workers: 1,
  fullyParallel: false,
  timeout: 15 * 60_000,
  expect: { timeout: 30_000 },
  // A trace snapshots the page's DOM on the page's own thread, which would be timed along.
  use: { ...base.use, trace: "off" },
});
