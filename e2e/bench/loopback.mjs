// Times commands and the interface's files as Chromium fetches them from quillory-serve over one
// kept-alive connection, on a production made by `build/bench/quillory-generate`. Run by hand:
//
//   build/bench/quillory-generate /dev/shm/large.db
//   node e2e/bench/loopback.mjs --project /dev/shm/large.db [--serve build/app/quillory-serve]
//        [--bench build/bench/quillory-bench] [--rounds 15] [--only REGEX]
//
// One row per request, medians over the timed calls:
//   fetch      from the start of fetch() to the answer read as text, in the page;
//   plain      the same call from Node's plain HTTP client over a kept-alive connection: the
//              server's answer time without a browser;
//   network    what the browser's network stack saw from sending the request to the answer's last
//              byte (Resource Timing: responseEnd - requestStart), without the page's own hand-offs;
//   transfer   the same bytes fetched the same way from a bare Node server that only sends them,
//              each right after a call to the front: what moving this answer into the page costs,
//              whoever serves it;
//   backend    the command's time in the backend benchmark (dispatch), run just before, with --bench;
//   ratio      fetch / (backend + transfer): the goal is at most 1.5;
//   new conns  connections the timed calls opened (0: all went over the connection kept alive).
// `GET /favicon.svg` (a few hundred bytes, no command) is the floor of one round trip.
import { spawn, spawnSync } from "node:child_process";
import { readFileSync, rmSync } from "node:fs";
import fs from "node:fs/promises";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

function option(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const project = option("project");
const serveBinary = path.resolve(option("serve", "build/app/quillory-serve"));
const benchBinary = option("bench");
const rounds = Number(option("rounds", "15"));
const only = new RegExp(option("only", ""));
if (!project) {
  console.error("usage: node e2e/bench/loopback.mjs --project PATH [--serve BIN] [--bench BIN] [--rounds N] [--only REGEX]");
  process.exit(2);
}
const commands = ["get_project_settings", "list_story_days", "list_principals", "list_scenes", "get_project_overview"].filter(
  (c) => only.test(c),
);

// The backend benchmark's dispatch time per command, in ms.
function backendTimes() {
  if (!benchBinary || commands.length === 0) return {};
  const out = path.join(os.tmpdir(), `quillory-loopback-bench-${process.pid}.json`);
  spawnSync(benchBinary, [
    "--project",
    project,
    `--benchmark_filter=dispatch/(${commands.join("|")})$`,
    "--benchmark_min_time=0.5s",
    `--benchmark_out=${out}`,
    "--benchmark_out_format=json",
  ]);
  const report = JSON.parse(readFileSync(out, "utf8"));
  rmSync(out);
  const perMs = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 };
  return Object.fromEntries(
    report.benchmarks.map((b) => [b.name.replace(/^dispatch\//, ""), b.real_time * perMs[b.time_unit]]),
  );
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

// Sends back, for /N, the Nth of `bodies`, to any origin, over kept-alive connections.
async function startMirror(bodies) {
  const server = http.createServer((req, res) => {
    const body = bodies[Number(req.url.slice(1))];
    res.writeHead(200, {
      "Content-Type": "application/json",
      "Content-Length": body.length,
      "Access-Control-Allow-Origin": "*",
    });
    res.end(body);
  });
  server.keepAliveTimeout = 120_000;
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return server;
}

const backend = backendTimes();
const dataDir = await fs.mkdtemp(path.join(os.tmpdir(), "quillory-loopback-bench-"));
const { child, url } = await startServer(dataDir);
const token = url.searchParams.get("token");
const invoke = async (command, args = {}) => {
  const response = await fetch(new URL(`/invoke/${command}`, url), {
    method: "POST",
    headers: { "Content-Type": "application/json", "X-Quillory-Token": token },
    body: JSON.stringify(args),
  });
  const body = Buffer.from(await response.arrayBuffer());
  if (response.status !== 200) throw new Error(`${command}: ${response.status} ${body}`);
  return body;
};
// Node's plain HTTP client on one kept-alive connection, which adds less of its own than fetch.
const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
const plainCall = (command) =>
  new Promise((resolve, reject) => {
    const req = http.request(
      url.origin + `/invoke/${command}`,
      { method: "POST", agent, headers: { "X-Quillory-Token": token, "Content-Length": 2 } },
      (res) => {
        res.on("data", () => {});
        res.on("end", resolve);
      },
    );
    req.on("error", reject);
    req.end("{}");
  });
await invoke("open_project", { path: project });
const answers = [];
const plain = {};
for (const command of commands) {
  answers.push(await invoke(command));
  const times = [];
  for (let i = 0; i < rounds; i++) {
    const start = performance.now();
    await plainCall(command);
    times.push(performance.now() - start);
  }
  plain[command] = times.sort((a, b) => a - b)[Math.floor(times.length / 2)];
}
const mirror = await startMirror(answers);

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--disable-background-networking"],
});
try {
  const index = await (await fetch(new URL("/", url))).text();
  const assets = ["/favicon.svg", ...[...index.matchAll(/(?:src|href)="\.?(\/assets\/[^"]+)"/g)].map((m) => m[1])];
  const page = await browser.newPage();
  // A page of the same origin that runs none of the interface's scripts, so nothing else calls in.
  await page.goto(new URL("/favicon.svg", url).href);

  const rows = await page.evaluate(
    async ({ token, rounds, commands, assets, mirror, only }) => {
      const median = (xs) => {
        const s = [...xs].sort((a, b) => a - b);
        return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
      };
      const timed = async (request) => {
        const start = performance.now();
        const text = await (await request()).text();
        return { ms: performance.now() - start, chars: text.length };
      };
      // Warms up, then times `rounds` calls of `request`; with `beside`, each call is followed by one
      // of `beside`, so that both meet the same state of the browser and the machine.
      const time = async (request, beside) => {
        for (let i = 0; i < 2; i++) {
          await timed(request);
          if (beside) await timed(beside);
        }
        performance.clearResourceTimings();
        const times = [];
        const besideTimes = [];
        let chars = 0;
        for (let i = 0; i < rounds; i++) {
          const t = await timed(request);
          times.push(t.ms);
          chars = t.chars;
          if (beside) besideTimes.push((await timed(beside)).ms);
        }
        const entries = performance.getEntriesByType("resource").filter((e) => e.name.startsWith(location.origin));
        return {
          fetch: median(times),
          network: median(entries.map((e) => e.responseEnd - e.requestStart)),
          fresh: entries.filter((e) => e.connectEnd > e.connectStart).length,
          chars,
          transfer: beside ? median(besideTimes) : undefined,
        };
      };
      performance.setResourceTimingBufferSize(10_000);
      const rows = [];
      for (const [i, command] of commands.entries()) {
        const call = () =>
          fetch(`/invoke/${command}`, {
            method: "POST",
            headers: { "Content-Type": "application/json", "X-Quillory-Token": token },
            body: "{}",
          });
        rows.push({ label: command, ...(await time(call, () => fetch(`${mirror}/${i}`, { cache: "no-store" }))) });
      }
      for (const asset of assets.filter((a) => new RegExp(only).test(`GET ${a}`))) {
        rows.push({ label: `GET ${asset.replace(/-[\w-]+\./, "-….")}`, ...(await time(() => fetch(asset, { cache: "no-store" }))) });
      }
      return rows;
    },
    { token, rounds, commands, assets, mirror: `http://127.0.0.1:${mirror.address().port}`, only: only.source },
  );

  const cell = (value, width) => (value === undefined ? "-" : value.toFixed(2)).padStart(width);
  console.log(`${rounds} timed calls each, medians in ms; Chromium ${browser.version()}; ${serveBinary}`);
  console.log(
    "request".padEnd(28) + "fetch".padStart(9) + "plain".padStart(8) + "network".padStart(9) + "transfer".padStart(10) + "backend".padStart(9) +
      "ratio".padStart(7) + "chars".padStart(10) + "  new conns",
  );
  for (const r of rows) {
    const b = backend[r.label];
    const ratio = b !== undefined && r.transfer !== undefined ? r.fetch / (b + r.transfer) : undefined;
    console.log(
      r.label.padEnd(28) + cell(r.fetch, 9) + cell(plain[r.label], 8) + cell(r.network, 9) + cell(r.transfer, 10) + cell(b, 9) + cell(ratio, 7) +
        String(r.chars).padStart(10) + String(r.fresh).padStart(11),
    );
  }
} finally {
  await browser.close();
  mirror.close();
  agent.destroy();
  child.kill("SIGTERM");
  await fs.rm(dataDir, { recursive: true, force: true });
}
