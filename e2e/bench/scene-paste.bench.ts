// A block of 300 scenes pasted from a spreadsheet into the scene table of a new
// project, as a costume department starts a breakdown: each row is saved as it
// arrives (its location and detail found or made, a new scene inserted after
// the one above with its fields, its story day made once). Timed in the page,
// from the paste to the answer of the last row's insert_scene_after.
//   cd e2e && BENCH_SKIP_BUILD=1 npx playwright test -c bench/playwright.config.ts scene-paste

import fs from "node:fs/promises";
import os from "node:os";
import { expect, openApp, test } from "../browser/fixtures";
import { createProject } from "../browser/helpers";
import { ms, pasteToSaved, report, tsvBlock, watchAnswers } from "./measure";

const SCENES = 300;

test("300 scenes pasted into the scene table", async ({ page, server, dialogs }) => {
  // In memory, so that committing each write does not measure the disk.
  const folder = await fs.mkdtemp("/dev/shm/quillory-bench-");
  try {
    await page.addInitScript(watchAnswers);
    await openApp(page, server);
    await createProject(page, dialogs, `${folder}/paste.db`);
    const first = page.locator('table [data-row="0"][data-col="1"]');
    await first.click();
    // Scene #, descriptor, mood, location, detail, two character columns, synopsis, story day.
    const block = tsvBlock(SCENES, (i) => [
      String(i + 1),
      `Scene ${i + 1}`,
      i % 2 ? "A/N" : "I/T",
      `Location ${i % 12}`,
      `Detail ${i % 5}`,
      "",
      "",
      `What happens in scene ${i + 1}.`,
      String(1 + Math.floor(i / 10)),
    ]);
    const { saved } = await pasteToSaved(page, block, "insert_scene_after", SCENES);
    await expect.poll(async () => (await server.invoke<unknown[]>("list_scenes")).length).toBe(SCENES);
    await report("scene-paste", [
      { name: `${SCENES} pasted scenes saved (last insert_scene_after answered)`, value: ms(saved) },
      { name: "per scene", value: ms(saved / SCENES), goal: "<= 32 ms" },
    ]);
    console.log(`${os.availableParallelism()} cores, load ${os.loadavg()[0].toFixed(1)}`);
  } finally {
    await fs.rm(folder, { recursive: true, force: true });
  }
});
