// The scene and character tables as a costume department uses them: nothing
// typed or pasted goes astray. Real keys (also sent back to back, as a fast
// typist on a busy machine does), the real clipboard with what spreadsheets
// put on it, saves made to fail by cutting the backend off, reloads.

import type { Page, Route } from "@playwright/test";
import { expect, type Server, test } from "./fixtures";
import { closeProject } from "./helpers";
import {
  addCharacters,
  cell,
  extras,
  gridTexts,
  MOD,
  newProduction,
  openCharacters,
  openView,
  pasteFromClipboard,
  principals,
  storedByName,
} from "./production";
import { listScenes, openProduction, sceneCharacterNames } from "./scene-builders";

const NUM = 1;
const TITLE = 2;
const SYNOPSIS = 8;

const errorStrip = (page: Page) => page.getByRole("alert");
const characterCell = (page: Page, row: number, col: 6 | 7) =>
  page.locator(`[data-character-cell="${col}"][data-cell-row="${row}"]`);

/** Every later call of the command fails as when the backend cannot be reached, until `restore`. */
async function cutOff(page: Page, command: string) {
  await page.route(`**/invoke/${command}`, (route) => route.abort("failed"));
  return () => page.unroute(`**/invoke/${command}`);
}

/**
 * Holds every call of the command until `fail`, which lets the held calls and
 * every later one fail as when the backend cannot be reached.
 */
async function holdThenCutOff(page: Page, command: string) {
  const held: Route[] = [];
  let failing = false;
  await page.route(`**/invoke/${command}`, (route) => (failing ? route.abort("failed") : void held.push(route)));
  return {
    held: () => held.length,
    fail: async () => {
      failing = true;
      await Promise.all(held.splice(0).map((route) => route.abort("failed")));
    },
  };
}

/**
 * Sends keys to the page back to back, without waiting for the page to take
 * each one (a fast typist; keys queue up while the page is busy). A key is a
 * key name (Tab, Enter) or one character to type; "Enter+" repeats Enter as a
 * held key does.
 */
async function typeBackToBack(page: Page, keys: string[]) {
  const cdp = await page.context().newCDPSession(page);
  const named: Record<string, { code: string; vk: number }> = { Tab: { code: "Tab", vk: 9 }, Enter: { code: "Enter", vk: 13 } };
  const sends: Promise<unknown>[] = [];
  for (const key of keys) {
    const repeat = key === "Enter+";
    const name = repeat ? "Enter" : key;
    const special = named[name];
    const text = special ? (name === "Enter" ? "\r" : undefined) : key;
    const code = special?.code ?? (/[a-z]/i.test(key) ? `Key${key.toUpperCase()}` : `Digit${key}`);
    const vk = special?.vk ?? key.toUpperCase().charCodeAt(0);
    sends.push(
      cdp.send("Input.dispatchKeyEvent", {
        type: text ? "keyDown" : "rawKeyDown",
        key: name,
        code,
        text,
        unmodifiedText: text,
        windowsVirtualKeyCode: vk,
        autoRepeat: repeat,
      }),
    );
    if (!repeat) sends.push(cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: name, code, windowsVirtualKeyCode: vk }));
  }
  await Promise.all(sends);
  await cdp.detach();
}

/** Reloads the tab at once, as the reload button does; resolves when the page is still there (the user stayed). */
async function reloadNow(page: Page) {
  await page.evaluate(() => location.reload());
}

/** A page whose every key takes a while to handle, as on a machine busy with other work. */
async function busyPage(page: Page) {
  await page.evaluate(() =>
    window.addEventListener(
      "keydown",
      () => {
        const end = performance.now() + 30;
        while (performance.now() < end);
      },
      true,
    ),
  );
}

async function castOf(page: Page, server: Server, dialogs: Parameters<typeof newProduction>[2]) {
  await newProduction(page, server, dialogs);
  await addCharacters(server, [
    { role_number: "101", character_name: "Anna", actor_name: "Jo Beck" },
    { role_number: "102", character_name: "Ben" },
    { role_number: "103", character_name: "Cleo" },
  ]);
  await openCharacters(page);
}

test.describe("the tables as a user meets them", () => {
  test("a Shift+click selects the block whatever the caret was doing; Ctrl+C copies it and Ctrl+D fills it", async ({
    app,
    server,
    dialogs,
    context,
  }) => {
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await castOf(app, server, dialogs);

    // the caret in the middle of "101"
    const first = await cell(app, 0, 0).boundingBox();
    await app.mouse.click(first!.x + 16, first!.y + first!.height / 2);
    await expect(cell(app, 0, 0)).toBeFocused();
    await cell(app, 2, 1).click({ modifiers: ["Shift"] });
    await expect(cell(app, 2, 1)).toBeFocused();
    await app.keyboard.press(`${MOD}+C`);
    expect(await app.evaluate(() => navigator.clipboard.readText())).toBe("101\tAnna\n102\tBen\n103\tCleo");

    // the caret in the middle of "Jo Beck", then the block down to row 3
    const actor = await cell(app, 0, 2).boundingBox();
    await app.mouse.click(actor!.x + 24, actor!.y + actor!.height / 2);
    await cell(app, 2, 2).click({ modifiers: ["Shift"] });
    await app.keyboard.press(`${MOD}+D`);
    await expect(cell(app, 2, 2)).toHaveValue("Jo Beck");
    await expect.poll(async () => (await principals(server)).map((c) => c.actor_name)).toEqual(["Jo Beck", "Jo Beck", "Jo Beck"]);
  });

  test("keys typed right after Tab or Enter past the last row land in the new row, with Enter held as well", async ({
    app,
    server,
    dialogs,
  }) => {
    await castOf(app, server, dialogs);
    await cell(app, 2, 2).click();
    await busyPage(app);
    await typeBackToBack(app, ["Tab", "1", "0", "4", "Tab", "D", "a", "n"]);
    expect((await gridTexts(app, 4, 3)).slice(2)).toEqual([
      ["103", "Cleo", ""],
      ["104", "Dan", ""],
    ]);

    // Enter held down: every repeat moves one row, rows are appended past the end
    await typeBackToBack(app, ["Enter+", "Enter+", "Enter+", "E", "v", "e"]);
    await expect(cell(app, 6, 1)).toHaveValue("Eve");
    expect(await cell(app, 3, 1).inputValue()).toBe("Dan");
    await app.keyboard.press("Tab");
    await cell(app, 0, 0).click();
    await expect.poll(async () => (await principals(server)).map((c) => c.character_name)).toEqual(["Anna", "Ben", "Cleo", "Dan", "Eve"]);
  });

  test("cells a spreadsheet quotes keep their tabs, and a line break as a space; a pasted row is not split or shifted", async ({
    app,
    server,
    dialogs,
    context,
  }) => {
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await newProduction(app, server, dialogs);
    await openCharacters(app);
    await cell(app, 0, 0).click();
    // as LibreOffice Calc copies three rows whose names hold a line break, a tab and quotes
    const text = '1\t"Anna\nthe elder"\tJo Beck\n2\t"Ben\tjunior"\t\n3\t"Cleo ""Kid"""\tMax\n';
    const html = "<table><tr><td>1</td><td>Anna<br>the elder</td><td>Jo Beck</td></tr></table>";
    await pasteFromClipboard(app, text, html);
    await expect
      .poll(async () => (await principals(server)).map((c) => [c.role_number, c.character_name, c.actor_name]))
      .toEqual([
        ["1", "Anna the elder", "Jo Beck"],
        ["2", "Ben\tjunior", null],
        ["3", 'Cleo "Kid"', "Max"],
      ]);
  });

  test("prose pasted into a Synopsis goes into that cell; a spreadsheet's column still spreads over the rows", async ({
    page,
    server,
    context,
  }) => {
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await openProduction(page, server, {
      scenes: [
        { scene_number: "1", synopsis: "Anna lands." },
        { scene_number: "2", synopsis: "Night falls." },
        { scene_number: "3", synopsis: "Dawn." },
      ],
    });
    await cell(page, 0, SYNOPSIS).click();
    await page.keyboard.press("End");
    await pasteFromClipboard(page, " She waits.\nThe ferry is late.\n\nBen arrives.");
    await expect(cell(page, 0, SYNOPSIS)).toHaveValue("Anna lands. She waits.\nThe ferry is late.\n\nBen arrives.");
    expect([await cell(page, 1, SYNOPSIS).inputValue(), await cell(page, 2, SYNOPSIS).inputValue()]).toEqual(["Night falls.", "Dawn."]);
    // pasted as typing: the browser's undo takes it back, and it is saved when the row is left
    await page.keyboard.press(`${MOD}+Z`);
    await expect(cell(page, 0, SYNOPSIS)).toHaveValue("Anna lands.");
    await page.keyboard.press(`${MOD}+Shift+Z`);
    await cell(page, 2, NUM).click();
    await expect.poll(async () => (await listScenes(server))[0].synopsis).toBe("Anna lands. She waits.\nThe ferry is late.\n\nBen arrives.");

    // one column of a spreadsheet: the same kind of text, with its table beside it
    await cell(page, 1, SYNOPSIS).click();
    await pasteFromClipboard(page, "Fog.\nRain.\n", "<table><tr><td>Fog.</td></tr><tr><td>Rain.</td></tr></table>");
    await expect.poll(async () => (await listScenes(server)).map((s) => s.synopsis).slice(1)).toEqual(["Fog.", "Rain."]);
  });

  test("extras pasted with the type names the table shows are saved; an unknown type names the allowed ones", async ({
    app,
    server,
    dialogs,
    context,
  }) => {
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await newProduction(app, server, dialogs);
    await openCharacters(app, { cast: "Extras" });
    await cell(app, 0, 0).click();
    await pasteFromClipboard(app, "E1\tCrowd\t12\tExtra\nE2\tFaller\t1\tStunt Double\nE3\tPolice\t2\tEXTRA\nE4\tMime\t1\tDancer\n");
    await expect
      .poll(async () => (await extras(server)).map((c) => [c.character_name, c.character_type]))
      .toEqual([
        ["Crowd", "extra"],
        ["Police", "extra"],
        ["Faller", "stuntdouble"],
      ]);
    await expect(errorStrip(app)).toContainText("Row 4: Type must be Extra, Stunt, Double or Stunt Double.");
    await expect(errorStrip(app)).not.toContainText("Database error");
    await expect(errorStrip(app)).not.toContainText("CHECK");
  });

  test("rows that could not be saved stay, with their text and error, across tab and view switches, until saved", async ({
    app,
    server,
    dialogs,
  }) => {
    await castOf(app, server, dialogs);
    const restore = await cutOff(app, "upsert_character");
    await cell(app, 3, 0).click();
    await app.keyboard.type("104");
    await app.keyboard.press("Tab");
    await app.keyboard.type("Dan");
    await cell(app, 0, 1).click();
    await expect(errorStrip(app)).toHaveText("Row 4: Save failed: Failed to fetch");

    await app.getByRole("tab", { name: "Extras" }).click();
    await app.getByRole("tab", { name: "Principals" }).click();
    await expect(cell(app, 3, 1)).toHaveValue("Dan");
    await expect(errorStrip(app)).toHaveText("Row 4: Save failed: Failed to fetch");

    await openView(app, "Scenes");
    await openCharacters(app);
    await expect(cell(app, 3, 1)).toHaveValue("Dan");
    await expect(cell(app, 3, 0)).toHaveValue("104");
    await expect(errorStrip(app)).toHaveText("Row 4: Save failed: Failed to fetch");

    await restore();
    await cell(app, 3, 1).click();
    await cell(app, 0, 1).click();
    await expect.poll(async () => (await storedByName(server, "principals")).Dan?.role_number).toBe("104");
    await expect(errorStrip(app)).toHaveCount(0);
  });

  test("closing the project with rows that could not be saved asks first, naming how many; Cancel stays", async ({
    app,
    server,
    dialogs,
  }) => {
    await castOf(app, server, dialogs);
    const backend = await holdThenCutOff(app, "upsert_character");
    await cell(app, 1, 1).fill("Benjamin");
    await cell(app, 3, 1).click();
    await app.keyboard.type("Dan");
    await cell(app, 0, 1).click();
    // The first save is on its way, the second waits behind it in the table's queue.
    await expect.poll(backend.held).toBe(1);
    await expect(cell(app, 0, 1)).toBeFocused();
    // The list view while both saves are pending: the table is gone, and the rows it could not
    // save are kept for the next one only once their saves have failed, after the close began.
    await app.getByRole("tab", { name: "Characters", exact: true }).click();

    dialogs.answerQuestion(false);
    await app.getByRole("button", { name: "Close Project" }).click();
    await backend.fail();
    await expect.poll(() => dialogs.seen.filter((d) => d.type === "confirm").length).toBe(1);
    expect(dialogs.seen.at(-1)!.message).toContain("2 table rows could not be saved");
    await expect(app.getByRole("button", { name: "Close Project" })).toBeVisible();
    await app.getByRole("tab", { name: "Table" }).click();
    await expect(cell(app, 1, 1)).toHaveValue("Benjamin");
    await expect(cell(app, 3, 1)).toHaveValue("Dan");
    await expect(errorStrip(app)).toContainText("Row 2: Save failed: Failed to fetch");

    expect((await principals(server)).map((c) => c.character_name)).toEqual(["Anna", "Ben", "Cleo"]);
    dialogs.answerQuestion(true);
    await closeProject(app);
    expect(dialogs.seen.filter((d) => d.type === "confirm")).toHaveLength(2);
  });

  test("a reload the moment typing stops asks to stay while the row is unsaved, and nothing is lost", async ({
    page,
    server,
    dialogs,
  }) => {
    await openProduction(page, server, { scenes: [{ scene_number: "1" }] });
    await cell(page, 1, NUM).click();
    await page.keyboard.type("2");
    await page.keyboard.press("Tab");
    await page.keyboard.type("Ferry");

    dialogs.answerQuestion(false); // "Stay on this page"
    await reloadNow(page);
    expect(dialogs.seen.filter((d) => d.type === "beforeunload")).toHaveLength(1);
    await expect.poll(async () => (await listScenes(server)).map((s) => [s.scene_number, s.title])).toEqual([
      ["1", null],
      ["2", "Ferry"],
    ]);

    // saved: the next reload goes without a question and shows the row
    await page.reload();
    await expect(cell(page, 1, TITLE)).toHaveValue("Ferry");
    expect(dialogs.seen.filter((d) => d.type === "beforeunload")).toHaveLength(1);
  });

  test("a reload during the saves of a pasted block leaves no blank scene", async ({ page, server, dialogs, context }) => {
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await openProduction(page, server, {});
    await cell(page, 0, NUM).click();
    const block = Array.from({ length: 40 }, (_, i) => `${i + 1}\tScene ${i + 1}`).join("\n");
    await pasteFromClipboard(page, block);
    dialogs.answerQuestion(false);
    await reloadNow(page);
    expect(dialogs.seen.filter((d) => d.type === "beforeunload")).toHaveLength(1);
    await expect.poll(async () => (await listScenes(server)).length).toBe(40);
    await expect.poll(async () => (await listScenes(server)).filter((s) => s.scene_number.trim() === "")).toEqual([]);
    const scenes = await listScenes(server);
    expect(scenes.filter((s) => s.scene_number.trim() === "")).toEqual([]);
    expect(scenes.map((s) => s.title)).toEqual(Array.from({ length: 40 }, (_, i) => `Scene ${i + 1}`));
  });

  test("staged characters are copied by Ctrl+C wherever the focus was, and pasted into other rows", async ({
    page,
    server,
  }) => {
    const characters = [
      { character_name: "Anna", role_number: "1" },
      { character_name: "Ben", role_number: "2" },
      { character_name: "Cleo", role_number: "3" },
    ];
    await openProduction(page, server, {
      characters,
      scenes: [
        { scene_number: "1", characters: ["Anna", "Ben"] },
        { scene_number: "2", characters: ["Cleo"] },
        { scene_number: "3" },
        { scene_number: "4" },
      ],
    });
    // removing a badge leaves the focus outside the table
    await characterCell(page, 1, 6).getByRole("button", { name: "Delete Cleo" }).click();
    await expect(characterCell(page, 1, 6)).not.toContainText("Cleo");
    await characterCell(page, 0, 6).getByText("Anna").click({ modifiers: ["Shift"] });
    await characterCell(page, 0, 6).getByText("Ben").click({ modifiers: ["Shift"] });
    await page.keyboard.press(`${MOD}+C`);

    // beside the cells' Add buttons
    await characterCell(page, 2, 6).click({ position: { x: 150, y: 8 } });
    await characterCell(page, 3, 6).click({ position: { x: 150, y: 8 }, modifiers: ["Shift"] });
    await page.keyboard.press(`${MOD}+V`);
    const scenes = await listScenes(server);
    await expect.poll(async () => sceneCharacterNames(server, scenes[3].id)).toEqual(["Anna", "Ben"]);
    expect(await sceneCharacterNames(server, scenes[2].id)).toEqual(["Anna", "Ben"]);
    expect(await sceneCharacterNames(server, scenes[1].id)).toEqual([]);
  });

  test("a new row can be deleted while it is typed, before its first cell was left", async ({ app, server, dialogs }) => {
    await castOf(app, server, dialogs);
    await cell(app, 3, 1).click();
    await app.keyboard.type("Typo");
    await app.locator('tbody tr[data-index="3"]').hover();
    await app.locator('[data-row-delete="3"]').click();
    await expect(cell(app, 3, 1)).toHaveValue("");
    expect(await gridTexts(app, 3, 2)).toEqual([
      ["101", "Anna"],
      ["102", "Ben"],
      ["103", "Cleo"],
    ]);
    await cell(app, 0, 1).click();
    expect((await principals(server)).map((c) => c.character_name)).toEqual(["Anna", "Ben", "Cleo"]);
  });
});

test.describe("the tables' looks", () => {
  test("rows stay where they are when a save fails and its line appears above the table", async ({ app, server, dialogs }) => {
    await castOf(app, server, dialogs);
    const before = await cell(app, 2, 1).boundingBox();
    const restore = await cutOff(app, "upsert_character");
    await cell(app, 0, 1).fill("Anne");
    await cell(app, 2, 1).click();
    await expect(errorStrip(app)).toHaveText("Row 1: Save failed: Failed to fetch");
    expect(await cell(app, 2, 1).boundingBox()).toEqual(before);
    await restore();
    await cell(app, 0, 1).click();
    await cell(app, 2, 1).click();
    await expect(errorStrip(app)).toHaveCount(0);
    expect(await cell(app, 2, 1).boundingBox()).toEqual(before);
  });

  test("text that does not fit ends in an ellipsis with the whole text as tooltip; a synopsis shows whole lines", async ({
    page,
    server,
  }) => {
    await openProduction(page, server, {
      characters: [{ character_name: "Anna" }, { character_name: "Ben" }, { character_name: "Cleo" }, { character_name: "Dora" }],
      scenes: [
        {
          scene_number: "1",
          title: "Ferry arrives at dawn",
          int_ext: "EXT",
          time_of_day: "EVENING",
          location: "Old Town Harbour Promenade",
          synopsis: "One.\nTwo.\nThree.",
        },
        { scene_number: "2", synopsis: "One.\nTwo.\nThree.", characters: ["Anna", "Ben", "Cleo", "Dora"] },
      ],
    });
    for (const col of [TITLE, 3]) {
      const input = cell(page, 0, col);
      expect(await input.evaluate((el) => getComputedStyle(el).textOverflow)).toBe("ellipsis");
      await input.hover();
      await expect(input).toHaveAttribute("title", col === TITLE ? "Ferry arrives at dawn" : "EXT/EVENING");
    }
    // a location cell (a text area of one line) draws its text cut with an ellipsis too
    const location = page.locator(`tbody tr[data-index="0"] td[data-col="4"] div[aria-hidden]`);
    await expect(location).toHaveText("Old Town Harbour Promenade");
    expect(await location.evaluate((el) => [getComputedStyle(el).textOverflow, el.scrollWidth > el.clientWidth])).toEqual(["ellipsis", true]);
    // unfocused, whole lines of 20 px, the last one cut with an ellipsis; more in a taller row
    const lines = async (row: number) =>
      page
        .locator(`tbody tr[data-index="${row}"] td[data-col="${SYNOPSIS}"] [aria-hidden] > div > div`)
        .evaluate((el) => ({ height: el.clientHeight, cut: el.scrollHeight > el.clientHeight }));
    expect(await lines(0)).toEqual({ height: 20, cut: true });
    const taller = await lines(1);
    expect(taller.height % 20).toBe(0);
    expect(taller.height).toBeGreaterThan(20);
  });
});
