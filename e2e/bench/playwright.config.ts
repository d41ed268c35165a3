// The interface benchmarks: run by hand, one at a time, never in CI.
//   cd e2e && npx playwright test -c bench/playwright.config.ts [file]
import { defineConfig } from "@playwright/test";
import base from "../playwright.config";

export default defineConfig({
  ...base,
  testDir: ".",
  testMatch: "**/*.bench.ts",
  // One at a time: figures taken side by side would measure each other.
  workers: 1,
  fullyParallel: false,
  timeout: 15 * 60_000,
  expect: { timeout: 60_000 },
  globalSetup: process.env.BENCH_SKIP_BUILD ? undefined : "./build-pages.ts",
  outputDir: "./results/playwright",
  use: { ...base.use, trace: "off" },
});
