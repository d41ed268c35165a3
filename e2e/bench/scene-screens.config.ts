// The scene screens' benchmark: one test at a time, so that the figures are
// not shared with another browser; run by hand, not by the test command.
//   cd e2e && npx playwright test --config bench/scene-screens.config.ts
import { defineConfig } from "@playwright/test";
import base from "../playwright.config";

export default defineConfig({
  ...base,
  testDir: ".",
  testMatch: "scene-screens.bench.ts",
  fullyParallel: false,
  workers: 1,
  timeout: 10 * 60_000,
  expect: { timeout: 60_000 },
  outputDir: "../test-results/bench",
});
