// Times commands and the interface's files as Chromium fetches them from quillory-serve over one
// kept-alive connection, on a production made by `build/bench/quillory-generate`. Run by hand:
//
//   build/bench/quillory-generate /dev/shm/large.db
//   node e2e/bench/loopback.mjs --project /dev/shm/large.db [--serve build/app/quillory-serve] [--rounds 15]
//                               [--only REGEX]
//
// Prints one row per request: median and fastest time from the start of fetch() to the answer read
// as text; the median time the browser's network stack saw from sending the request to the last
// byte of the answer (Resource Timing: responseEnd - requestStart), which leaves out the page's
// own hand-offs to that stack; the answer's size; and how many new connections the timed calls
// opened (0 means every call went over the connection kept alive from the warm-up).
// `GET /favicon.svg` (a few hundred bytes, no command) is the floor of a round trip in this browser.
import { spawn } from "node:child_process";
import fs from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

function option(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const project = option("project");
const serveBinary = path.resolve(option("serve", "build/app/quillory-serve"));
const rounds = Number(option("rounds", "15"));
const only = option("only", "");  // a regular expression: time only the requests whose label matches
if (!project) {
  console.error("usage: node e2e/bench/loopback.mjs --project PATH [--serve BIN] [--rounds N]");
  process.exit(2);
}

async function startServer(dataDir) {
  const child = spawn(serveBinary, ["--port", "0", "--data-dir", dataDir], { stdio: ["ignore", "pipe", "inherit"] });
  const url = await new Promise((resolve, reject) => {
    let out = "";
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const match = /Quillory serving at (\S+)/.exec(out);
      if (match) resolve(match[1]);
    });
    child.once("exit", (code) => reject(new Error(`${serveBinary} ended with ${code}`)));
  });
  return { child, url: new URL(url) };
}

const dataDir = await fs.mkdtemp(path.join(os.tmpdir(), "quillory-loopback-bench-"));
const { child, url } = await startServer(dataDir);
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--disable-background-networking"],
});
try {
  const token = url.searchParams.get("token");
  const index = await (await fetch(new URL("/", url))).text();
  const assets = [...index.matchAll(/(?:src|href)="\.?(\/assets\/[^"]+)"/g)].map((m) => m[1]);
  const page = await browser.newPage();
  // A page of the same origin that runs none of the interface's scripts, so nothing else calls in.
  const stylesheet = assets.find((a) => a.endsWith(".css"));
  await page.goto(new URL(stylesheet, url).href);

  const rows = await page.evaluate(
    async ({ token, project, rounds, assets, only }) => {
      const call = (command, args = {}) =>
        fetch(`/invoke/${command}`, {
          method: "POST",
          headers: { "Content-Type": "application/json", "X-Quillory-Token": token },
          body: JSON.stringify(args),
        });
      const opened = await call("open_project", { path: project });
      if (opened.status !== 200) throw new Error(`open_project: ${opened.status} ${await opened.text()}`);
      await opened.text();

      const requests = [
        ["get_project_settings", () => call("get_project_settings")],
        ["list_story_days", () => call("list_story_days")],
        ["list_principals", () => call("list_principals")],
        ["list_scenes", () => call("list_scenes")],
        ["get_project_overview", () => call("get_project_overview")],
        ["GET /favicon.svg", () => fetch("/favicon.svg", { cache: "no-store" })],
        ...assets.map((a) => [`GET ${a.replace(/-[\w-]+\./, "-….")}`, () => fetch(a, { cache: "no-store" })]),
      ];
      const median = (xs) => {
        const s = [...xs].sort((a, b) => a - b);
        return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
      };
      performance.setResourceTimingBufferSize(10_000);
      const rows = [];
      for (const [label, request] of requests.filter(([label]) => new RegExp(only).test(label))) {
        for (let i = 0; i < 2; i++) await (await request()).text();  // warm-up
        performance.clearResourceTimings();
        const times = [];
        let bytes = 0;
        for (let i = 0; i < rounds; i++) {
          const start = performance.now();
          const response = await request();
          const text = await response.text();
          times.push(performance.now() - start);
          bytes = text.length;
        }
        const entries = performance.getEntriesByType("resource");
        const fresh = entries.filter((e) => e.connectEnd > e.connectStart).length;
        const network = median(entries.map((e) => e.responseEnd - e.requestStart));
        rows.push({ label, median: median(times), best: Math.min(...times), network, bytes, fresh });
      }
      return rows;
    },
    { token, project, rounds, assets, only },
  );

  console.log(`${rounds} timed calls each, Chromium ${browser.version()}, ${serveBinary}`);
  console.log(
    "request".padEnd(30) + "median ms".padStart(11) + "best ms".padStart(10) + "network ms".padStart(12) +
      "chars".padStart(11) + "  new conns",
  );
  for (const r of rows) {
    console.log(
      r.label.padEnd(30) +
        r.median.toFixed(2).padStart(11) +
        r.best.toFixed(2).padStart(10) +
        r.network.toFixed(2).padStart(12) +
        String(r.bytes).padStart(11) +
        String(r.fresh).padStart(11),
    );
  }
} finally {
  await browser.close();
  child.kill("SIGTERM");
  await fs.rm(dataDir, { recursive: true, force: true });
}
