// The characters screen's table over 5,000 principals, read and written
// through quillory-serve as the user would.
import fs from "node:fs/promises";
import type { Page } from "@playwright/test";
import { type Dialogs, openApp, type Server, test } from "../browser/fixtures";
import { createProject } from "../browser/helpers";
import { gridFigures } from "./grid-figures";
import { clickToPaint, ms, pastedToAnswered, pasteToSaved, scrollGridToEnd, tsvBlock, watchAnswers } from "./measure";

const ROWS = 5000;

test("characters table of 5,000 principals", async ({ app, server, dialogs }) => {
  // In memory, so that committing 5,000 writes one by one does not measure the disk.
  const folder = await fs.mkdtemp("/dev/shm/quillory-bench-");
  try {
    await measure(app, server, dialogs, folder);
  } finally {
    await fs.rm(folder, { recursive: true, force: true });
  }
});

async function measure(app: Page, server: Server, dialogs: Dialogs, folder: string) {
  await app.addInitScript(watchAnswers);
  await openApp(app, server);
  await createProject(app, dialogs, `${folder}/bench.db`);
  const started = Date.now();
  // One at a time: the server answers one request at a time and refuses a crowd.
  for (let i = 0; i < ROWS; i++) {
    await server.invoke("upsert_character", {
      input: { role_number: String(i + 1), character_name: `Character ${i + 1}`, character_type: "principal" },
    });
  }
  console.log(`${ROWS} principals written in ${Date.now() - started} ms`);

  const open = await clickToPaint(
    app,
    // The sidebar's: the scenes screen shown at first has a "Characters" filter once the cast is read.
    app.getByRole("navigation").getByRole("button", { name: "Characters", exact: true }),
    // Not the scene table's first cell, which is on the screen until the switch.
    '[data-view="characters"] table [data-row="0"][data-col="0"]',
  );
  // How much of the opening the list's read over HTTP took (the desktop window has no HTTP).
  const listRead = await app.evaluate(() => {
    const reads = performance.getEntriesByType("resource").filter((e) => e.name.endsWith("/invoke/list_principals"));
    const last = reads.at(-1) as PerformanceResourceTiming | undefined;
    return last ? last.responseEnd - last.startTime : NaN;
  });
  // the table keeps an empty row below the cast
  await gridFigures(app, "characters-5000", open, ROWS + 1, async (page) => {
    // The block the figures pasted over the first 1,000 principals, timed in the page from the
    // paste to the last save answered.
    const updated = await pastedToAnswered(page, "upsert_character", 1000);
    // 1,000 new principals pasted below the cast: to the last save, and to the list read once after them.
    await scrollGridToEnd(page, ROWS);
    await page.locator(`table [data-row="${ROWS}"][data-col="0"]`).click();
    const block = tsvBlock(1000, (i) => [`N${i}`, `Newcomer ${i}`, `Actor ${i}`]);
    const added = await pasteToSaved(page, block, "upsert_character", 1000, "list_principals");
    return [
      { name: "of the opening: list_principals over HTTP", value: ms(listRead) },
      { name: "the 1,000 pasted rows saved (last upsert answered)", value: ms(updated), goal: "<= 3,700 ms" },
      { name: "1,000 new principals pasted and saved", value: ms(added.saved), goal: "<= 3,700 ms" },
      { name: "the same, to the list read once after them", value: ms(added.read!) },
    ];
  });
}
