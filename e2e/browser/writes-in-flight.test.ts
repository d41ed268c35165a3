// Several writes on their way at once, held by the test until it lets each go:
// closing the project or the window, and printing, go ahead only once every
// one of them is answered, so the file and the document hold all of them.

import type { Page, Route } from "@playwright/test";
import { assignmentsOf, openContinuityOf, openProduction, smallProduction } from "./cast-builders";
import path from "node:path";
import { expect, test } from "./fixtures";
import { exportRecord, printCalls, recordExports, stubPrint } from "./pdf-export";
import { openProduction as openScenes, showView } from "./scene-builders";

type Recorded = Window & { commandLog: string[]; windowClosed?: boolean };

/** Records, inside the page, each command the page sends and each answer it gets, in the page's own order. */
async function recordCommands(page: Page) {
  await page.addInitScript(() => {
    const log: string[] = [];
    (window as unknown as Recorded).commandLog = log;
    const send = window.fetch.bind(window);
    window.fetch = async (input, init) => {
      const url = input instanceof Request ? input.url : String(input);
      const command = /\/invoke\/([\w-]+)/.exec(url)?.[1];
      if (!command) return send(input, init);
      log.push(`sent ${command}`);
      try {
        const response = await send(input, init);
        await response.clone().arrayBuffer();
        return response;
      } finally {
        log.push(`answered ${command}`);
      }
    };
  });
}

const commandLog = (page: Page) => page.evaluate(() => (window as unknown as Recorded).commandLog.slice());

/**
 * Waits until the page has done all it does while `held` commands are still
 * unanswered: nothing else on its way, and its log unchanged over several
 * turns of its event loop (what follows an answer runs in the turns after it).
 */
async function pageDoneWhileHeld(page: Page, held: number) {
  await page.evaluate(async (held) => {
    const log = (window as unknown as Recorded).commandLog;
    const open = () => log.filter((e) => e.startsWith("sent")).length - log.filter((e) => e.startsWith("answered")).length;
    let length = -1;
    let still = 0;
    while (still < 5) {
      await new Promise((resolve) => setTimeout(resolve, 0));
      if (open() === held && log.length === length) still++;
      else {
        still = 0;
        length = log.length;
      }
    }
  }, held);
}

/** Holds every call of a command; `arrived` resolves once `count` of them are held. */
async function holdCalls(page: Page, command: string, count: number) {
  const held: Route[] = [];
  let allArrived = () => undefined as void;
  const arrived = new Promise<void>((resolve) => (allArrived = resolve));
  await page.route(`**/invoke/${command}`, (route) => {
    held.push(route);
    if (held.length === count) allArrived();
  });
  return { arrived, release: (index: number) => held[index].continue() };
}

async function chooseCostume(page: Page, sceneId: number, name: string) {
  await page.locator(`[data-scene-id="${sceneId}"]`).getByRole("combobox").click();
  await page.getByRole("option", { name, exact: true }).click();
}

async function openAnnasCostumeScenes(page: Page) {
  await page.getByRole("button", { name: "Costumes", exact: true }).click();
  await page.getByText("Anna Berg", { exact: true }).click();
  await page.getByRole("tab", { name: "Scenes" }).click();
}

const closings = [
  {
    what: "closing the project",
    start: (page: Page) => page.getByRole("button", { name: "Close Project" }).click(),
    gone: async (page: Page) => (await commandLog(page)).includes("sent close_project"),
    finished: (page: Page) => expect(page.getByRole("heading", { name: "Costume Quillory" })).toBeVisible(),
  },
  {
    what: "closing the window",
    start: (page: Page) =>
      page.evaluate(() => {
        // The window's close button asks the page first; it closes on true.
        void window.quilloryBeforeClose!().then((close: unknown) => {
          (window as unknown as Recorded).windowClosed = close === true;
        });
      }),
    gone: (page: Page) => page.evaluate(() => (window as unknown as Recorded).windowClosed !== undefined),
    finished: (page: Page) =>
      expect.poll(() => page.evaluate(() => (window as unknown as Recorded).windowClosed)).toBe(true),
  },
];

test.describe("several writes in flight", () => {
  for (const closing of closings) {
    test(`${closing.what} waits until every costume choice on its way is answered`, async ({ page, server }) => {
      const { path, anna, scenes, costumes } = await smallProduction(server);
      await recordCommands(page);
      await openProduction(page, server);
      await openAnnasCostumeScenes(page);

      const writes = await holdCalls(page, "set_scene_character_costume", 2);
      await chooseCostume(page, scenes.s4.id, "Raincoat");
      await chooseCostume(page, scenes.s2.id, "Wedding dress");
      await writes.arrived;

      await closing.start(page);
      await pageDoneWhileHeld(page, 2);
      expect(await closing.gone(page)).toBe(false);
      await writes.release(0);
      await pageDoneWhileHeld(page, 1);
      expect(await closing.gone(page)).toBe(false);
      await writes.release(1);
      await closing.finished(page);

      if (closing.what === "closing the project") await server.invoke("open_project", { path });
      const stored = await assignmentsOf(server, anna.id);
      expect([stored.get(scenes.s4.id)?.costume_id, stored.get(scenes.s2.id)?.costume_id]).toEqual([
        costumes.spare.id,
        costumes.dress.id,
      ]);
    });
  }

  test("printing waits until every costume choice on its way is answered, and prints them", async ({ page, server }) => {
    const { scenes } = await smallProduction(server);
    await stubPrint(page, ["layouts"]);
    await recordCommands(page);
    await openProduction(page, server);
    await openContinuityOf(page, "Anna Berg");
    await page.getByRole("combobox", { name: "Continuity List print content" }).click();
    await page.getByRole("option", { name: "Costumes", exact: true }).click();
    await expect(page.getByRole("combobox", { name: "Continuity List print content" })).toHaveText("Costumes");

    const writes = await holdCalls(page, "set_scene_character_costume", 2);
    await chooseCostume(page, scenes.s4.id, "Raincoat");
    await chooseCostume(page, scenes.s2.id, "Raincoat");
    await writes.arrived;

    await page.getByRole("button", { name: "Continuity List" }).click();
    await pageDoneWhileHeld(page, 2);
    expect(await printCalls(page)).toHaveLength(0);
    await writes.release(0);
    await pageDoneWhileHeld(page, 1);
    expect(await printCalls(page)).toHaveLength(0);
    await writes.release(1);
    await expect.poll(() => printCalls<{ layouts: string[] }>(page)).toHaveLength(1);
    const [{ layouts }] = await printCalls<{ layouts: string[] }>(page);
    // the two scenes that were given it, and no other
    expect(layouts.join(" ").match(/Raincoat/g)).toHaveLength(2);
  });

  // The locations and story days screens hold no edits of their own: only the writes in flight say
  // that anything is pending.
  test("a PDF export waits until every rename on its way is answered, and shows the new names", async ({
    page,
    server,
    dialogs,
  }) => {
    await recordExports(page);
    await recordCommands(page);
    await openScenes(page, server, {
      storyDays: [{ day_number: 1 }],
      scenes: [
        { scene_number: "1", location: "Harbour", day: 1, synopsis: "Anna arrives." },
        { scene_number: "2", location: "Studio", day: 1, synopsis: "Ben waits." },
      ],
    });
    const location = await holdCalls(page, "update_location", 1);
    const day = await holdCalls(page, "upsert_story_day", 1);
    await showView(page, "Locations");
    await page.getByRole("region", { name: "Harbour", exact: true }).getByText("Harbour", { exact: true }).click();
    await page.getByTestId("location-form").getByLabel("Location name").fill("Harbour North");
    await page.getByTestId("location-form").getByLabel("Location name").press("Enter");
    await location.arrived;
    await showView(page, "Story Days");
    await page.getByRole("button", { name: "Day 1", exact: true }).click();
    await page.getByTestId("story-day-form").getByLabel("Title").fill("Arrival at dawn");
    await page.getByTestId("story-day-form").getByRole("button", { name: "Save" }).click();
    await day.arrived;

    await showView(page, "Overview");
    await expect(page.getByTestId("overview-scene")).toHaveCount(2);
    dialogs.answerPrompt(path.join(server.projectsDir, "overview.pdf"));
    const before = (await commandLog(page)).length;
    await page.getByRole("button", { name: "Export PDF" }).click();
    // Once the writes are answered, the export reads the overview afresh.
    const exporting = async () => (await commandLog(page)).slice(before).includes("sent get_project_overview");
    await pageDoneWhileHeld(page, 2);
    expect(await exporting()).toBe(false);
    await location.release(0);
    await pageDoneWhileHeld(page, 1);
    expect(await exporting()).toBe(false);
    await day.release(0);
    await expect.poll(async () => (await exportRecord(page)).pageSets.length).toBe(1);
    const text = (await exportRecord(page)).pageSets.flat().map((p) => p.text).join("\n");
    expect(text).toContain("Harbour North");
    expect(text).toContain("Arrival at dawn");
  });
});
