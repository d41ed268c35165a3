// The characters screen's table over 5,000 principals, read and written
// through quillory-serve as the user would.
import fs from "node:fs/promises";
import type { Page } from "@playwright/test";
import { type Dialogs, expect, type Server, test } from "../browser/fixtures";
import { createProject } from "../browser/helpers";
import { gridFigures } from "./grid-figures";
import { clickToPaint, ms } from "./measure";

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
    app.getByRole("button", { name: "Characters", exact: true }),
    'table [data-row="0"][data-col="0"]',
  );
  // How much of the opening the list's read over HTTP took (the desktop window has no HTTP).
  const listRead = await app.evaluate(() => {
    const reads = performance.getEntriesByType("resource").filter((e) => e.name.endsWith("/invoke/list_principals"));
    const last = reads.at(-1) as PerformanceResourceTiming | undefined;
    return last ? last.responseEnd - last.startTime : NaN;
  });
  // the table keeps an empty row below the cast
  await gridFigures(app, "characters-5000", open, ROWS + 1, async (page) => {
    const pasted = Date.now();
    await expect
      .poll(async () => {
        const list = await server.invoke<{ character_name: string }[]>("list_principals");
        return list.filter((c) => c.character_name.startsWith("Pasted ")).length;
      }, { intervals: [500] })
      .toBe(1000);
    void page;
    return [
      { name: "of the opening: list_principals over HTTP", value: ms(listRead) },
      { name: "the 1,000 pasted rows saved (background)", value: ms(Date.now() - pasted) },
    ];
  });
}
