import os from "node:os";
import { defineConfig } from "@playwright/test";

// Every test starts its own backend, so tests run side by side; half the
// machine leaves room for the backends and the browsers' own processes. The
// test command sets the number itself, to the cores its other layers leave.
const workers = Number(process.env.QUILLORY_E2E_WORKERS) || Math.max(1, Math.floor(os.availableParallelism() / 2));

export default defineConfig({
  testDir: "./browser",
  testMatch: "**/*.test.ts",
  fullyParallel: true,
  workers,
  forbidOnly: !!process.env.CI,
  retries: 0,
  // Limits for a machine several times slower than a quiet one: a test that
  // waits for a condition ends when it holds, so only a fault takes this long.
  timeout: 120_000,
  expect: { timeout: 20_000 },
  reporter: [["list"]],
  outputDir: "./test-results",
  use: {
    browserName: "chromium",
    headless: true,
    viewport: { width: 1280, height: 800 },
    // Debian's chromium; no browser is ever downloaded for these tests.
    launchOptions: {
      executablePath: "/usr/bin/chromium",
      args: [
        "--no-sandbox",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
      ],
    },
    trace: "retain-on-failure",
  },
});
