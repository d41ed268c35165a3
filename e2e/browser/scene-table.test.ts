import type { Page } from "@playwright/test";
import { expect, openApp, test } from "./fixtures";
import { holdCommand } from "./held-commands";
import { closeProject } from "./helpers";
import { cell, pasteText } from "./production";
import {
  listAllLocationDetails,
  listLocations,
  listScenes,
  listStoryDays,
  openProduction,
  type ProductionSpec,
  sceneCharacterNames,
  showView,
} from "./scene-builders";

// Columns of the scene table.
const EP = 0;
const NUM = 1;
const TITLE = 2;
const MOOD = 3;
const LOC = 4;
const DETAIL = 5;
const SYNOPSIS = 8;
const DAY = 9;

const cast: ProductionSpec["characters"] = [
  { character_name: "Anna", role_number: "1", actor_name: "Jo Beck" },
  { character_name: "Ben", role_number: "2" },
  { character_name: "Crowd", character_type: "extra", quantity: 12 },
  { character_name: "Faller", character_type: "stunt" },
];

const characterCell = (page: Page, row: number, col: 6 | 7) =>
  page.locator(`[data-character-cell="${col}"][data-cell-row="${row}"]`);
const errorStrip = (page: Page) => page.getByRole("alert");
const tableRow = (page: Page, display: number) => page.locator(`tbody tr[data-index="${display}"]`);

/** Types into a text cell (clicking it first) without leaving it. */
async function typeInto(page: Page, row: number, col: number, text: string) {
  await cell(page, row, col).click();
  await page.keyboard.type(text);
}

/** Chooses characters in a row's character cell through its picker. */
async function pick(page: Page, row: number, col: 6 | 7, names: string[]) {
  await characterCell(page, row, col).getByRole("button", { name: "Add" }).click();
  const picker = page.getByRole("dialog", { name: "Characters" });
  for (const name of names) await picker.getByRole("option", { name: new RegExp(`^\\d*\\s*${name}`) }).click();
  await page.keyboard.press("Escape");
  await expect(picker).toHaveCount(0);
}

test.describe("scene table", () => {
  test("a breakdown typed row by row is saved as scenes, days, locations, details and memberships", async ({
    page,
    server,
  }) => {
    test.slow();
    await openProduction(page, server, { characters: cast });
    await expect(page.getByRole("columnheader")).toHaveText([
      "#",
      "Ep.",
      "Scene #",
      "Descriptor",
      "Mood",
      "Location",
      "Location Detail",
      "Principals",
      "Extras",
      "Synopsis",
      "Story Day",
    ]);

    await typeInto(page, 0, EP, "101");
    await page.keyboard.press("Tab");
    await page.keyboard.type("12");
    await page.keyboard.press("Tab");
    await page.keyboard.type("Ferry");
    await page.keyboard.press("Tab");
    await page.keyboard.type("it");
    await page.keyboard.press("Tab");
    // the shorthand is shown as the label once it is committed
    await expect(cell(page, 0, MOOD)).toHaveValue("INT/DAY");
    await page.keyboard.type("Harbour");
    await page.keyboard.press("Tab");
    await page.keyboard.type("Pier 3");
    await pick(page, 0, 6, ["Anna"]);
    await pick(page, 0, 7, ["Crowd", "Faller"]);
    await typeInto(page, 0, SYNOPSIS, "Anna arrives by ferry.");
    await page.keyboard.press("Tab");
    await page.keyboard.type("3");
    // the row below takes the suggestions of this one with Enter and Tab
    await cell(page, 1, NUM).click();
    await expect(cell(page, 1, NUM)).toHaveAttribute("placeholder", "13");
    await page.keyboard.press("Tab");
    await expect(cell(page, 1, NUM)).toHaveValue("13");
    await cell(page, 1, MOOD).click();
    await page.keyboard.press("Enter");
    await expect(cell(page, 1, MOOD)).toHaveValue("INT/DAY");
    await cell(page, 1, LOC).click();
    await page.keyboard.press("Enter");
    await cell(page, 1, DETAIL).click();
    await expect(cell(page, 1, DETAIL)).toHaveAttribute("placeholder", "Pier 3");
    await page.keyboard.type("Deck");
    await typeInto(page, 1, DAY, "3");
    await cell(page, 2, TITLE).click();

    await expect.poll(async () => (await listScenes(server)).length).toBe(2);
    await expect.poll(async () => (await listScenes(server))[1].location_detail_id).not.toBeNull();
    const [first, second] = await listScenes(server);
    const days = await listStoryDays(server);
    const locations = await listLocations(server);
    const details = await listAllLocationDetails(server);
    expect(days.map((d) => d.day_number)).toEqual([3]);
    expect(locations.map((l) => l.name)).toEqual(["Harbour"]);
    expect(details.map((d) => d.name).sort()).toEqual(["Deck", "Pier 3"]);
    expect(first).toMatchObject({
      episode: "101",
      scene_number: "12",
      title: "Ferry",
      int_ext: "INT",
      time_of_day: "DAY",
      location_id: locations[0].id,
      location_detail_id: details.find((d) => d.name === "Pier 3")!.id,
      synopsis: "Anna arrives by ferry.",
      story_day_id: days[0].id,
    });
    expect(second).toMatchObject({ scene_number: "13", int_ext: "INT", story_day_id: days[0].id, episode: null });
    expect((await sceneCharacterNames(server, first.id)).sort()).toEqual(["Anna", "Crowd", "Faller"]);
    await expect(errorStrip(page)).toHaveCount(0);
  });

  test("a block of 20 rows pasted from a spreadsheet lands row for row and is saved in order", async ({
    page,
    server,
  }) => {
    test.slow();
    await openProduction(page, server, { storyDays: [{ day_number: 2 }] });
    const lines = Array.from({ length: 20 }, (_, i) =>
      // episode, scene, descriptor, shorthand, location, detail, (principals), (extras), synopsis, day
      [i < 10 ? "101" : "102", String(i + 1), i === 4 ? "" : `Beat ${i + 1}`, i % 2 ? "A/N" : "I/T", "Studio", i % 3 ? "Kitchen" : "", "x", "y", `Synopsis ${i + 1}`, String((i % 3) + 1)].join("\t"),
    );
    await cell(page, 0, EP).click();
    await pasteText(page, `${lines.join("\r\n")}\r\n`);
    await expect(cell(page, 19, SYNOPSIS)).toHaveValue("Synopsis 20");

    await expect.poll(async () => (await listScenes(server)).length, { timeout: 40_000 }).toBe(20);
    await expect.poll(async () => (await listScenes(server)).at(-1)?.synopsis, { timeout: 40_000 }).toBe("Synopsis 20");
    const scenes = await listScenes(server);
    const days = await listStoryDays(server);
    const dayNumber = new Map(days.map((d) => [d.id, d.day_number]));
    expect(days.map((d) => d.day_number).sort()).toEqual([1, 2, 3]);
    expect(scenes.map((s) => s.scene_number)).toEqual(Array.from({ length: 20 }, (_, i) => String(i + 1)));
    expect(scenes.map((s) => dayNumber.get(s.story_day_id!))).toEqual(Array.from({ length: 20 }, (_, i) => (i % 3) + 1));
    expect(scenes[4].title).toBeNull();
    expect(scenes[1]).toMatchObject({ episode: "101", int_ext: "EXT", time_of_day: "NIGHT", title: "Beat 2" });
    expect(scenes[10].episode).toBe("102");
    expect((await listLocations(server)).map((l) => l.name)).toEqual(["Studio"]);
    expect((await listAllLocationDetails(server)).map((d) => d.name)).toEqual(["Kitchen"]);
    expect(scenes.filter((s) => s.location_detail_id !== null)).toHaveLength(13);
  });

  test("a row typed between two saved rows lands between their scenes", async ({ page, server }) => {
    await openProduction(page, server, { scenes: [{ scene_number: "1" }, { scene_number: "2" }] });
    // rows 3 and 4 are empty: type into row 4 first, then into row 3 between row 2 and row 4
    await typeInto(page, 3, NUM, "3");
    await typeInto(page, 2, NUM, "2A");
    await cell(page, 4, NUM).click();
    await expect.poll(async () => (await listScenes(server)).map((s) => s.scene_number)).toEqual(["1", "2", "2A", "3"]);
  });

  test("invalid story days are refused with their rows' errors; corrected rows are saved", async ({ page, server }) => {
    await openProduction(page, server, {});
    for (const [row, day] of [[0, "0"], [1, "01"], [2, "2.5"]] as const) {
      await typeInto(page, row, NUM, String(row + 1));
      await typeInto(page, row, DAY, day);
    }
    await cell(page, 3, NUM).click();
    await expect(errorStrip(page)).toHaveText(
      [1, 2, 3].map((row) => `Row ${row}: Story Day must be a positive whole number.`).join(""),
    );
    expect(await listScenes(server)).toEqual([]);

    await cell(page, 1, DAY).fill("1");
    await cell(page, 3, NUM).click();
    await expect(errorStrip(page)).toHaveText("Row 1: Story Day must be a positive whole number.Row 3: Story Day must be a positive whole number.");
    await expect.poll(async () => (await listScenes(server)).map((s) => s.scene_number)).toEqual(["2"]);
  });

  test("a table edit keeps what the edit form set: weather, a lone INT, the second day of a shared number", async ({
    page,
    server,
  }) => {
    const { scenes, storyDays } = await openProduction(page, server, {
      storyDays: [
        { day_number: 7, title: "A" },
        { day_number: 7, title: "B" },
      ],
      scenes: [{ scene_number: "4", int_ext: "INT", weather: "RAIN", page_count: "1 2/8" }],
    });
    const [dayA, dayB] = storyDays;
    // set in the edit form: the second of the two days numbered 7
    await server.invoke("update_scene", { input: { ...scenes[0], story_day_id: dayB.id } });
    await openApp(page, server);
    await expect(cell(page, 0, MOOD)).toHaveValue("INT");
    await expect(cell(page, 0, DAY)).toHaveValue("7");

    await typeInto(page, 0, SYNOPSIS, "Rain on the window.");
    await cell(page, 1, TITLE).click();
    await expect.poll(async () => (await listScenes(server))[0].synopsis).toBe("Rain on the window.");
    expect((await listScenes(server))[0]).toMatchObject({
      int_ext: "INT",
      time_of_day: null,
      weather: "RAIN",
      page_count: "1 2/8",
      story_day_id: dayB.id,
    });
    expect(dayA.id).not.toBe(dayB.id);
    await expect(errorStrip(page)).toHaveCount(0);
  });

  test("a saved row whose scene number is blanked shows its error and is saved once it has one again", async ({
    page,
    server,
  }) => {
    await openProduction(page, server, { scenes: [{ scene_number: "1", title: "Old" }] });
    await cell(page, 0, NUM).fill("");
    await cell(page, 0, TITLE).fill("New");
    await cell(page, 1, TITLE).click();
    await expect(errorStrip(page)).toHaveText("Row 1: Scene # must not be empty; the row is saved once it has one.");
    expect((await listScenes(server))[0]).toMatchObject({ scene_number: "1", title: "Old" });

    await cell(page, 0, NUM).fill("1B");
    await cell(page, 1, TITLE).click();
    await expect(errorStrip(page)).toHaveCount(0);
    await expect.poll(async () => (await listScenes(server))[0]).toMatchObject({ scene_number: "1B", title: "New" });
  });

  test("a typed location moves away from its old detail, unless only its case changes", async ({ page, server }) => {
    await openProduction(page, server, {
      locations: [{ name: "Studio", details: ["Kitchen"] }],
      scenes: [
        { scene_number: "1", location: "Studio", detail: "Kitchen" },
        { scene_number: "2", location: "Studio", detail: "Kitchen" },
      ],
    });
    await cell(page, 0, LOC).fill("Harbour");
    await cell(page, 1, LOC).fill("STUDIO");
    await cell(page, 2, NUM).click();
    await expect(cell(page, 0, DETAIL)).toHaveValue("");
    await expect(cell(page, 1, DETAIL)).toHaveValue("Kitchen");
    await expect.poll(async () => (await listScenes(server))[0].location_detail_id).toBeNull();
    const harbour = (await listLocations(server)).find((l) => l.name === "Harbour");
    expect((await listScenes(server))[0].location_id).toBe(harbour?.id);
  });

  test("deleting a saved scene asks first; the row goes with the scene", async ({ page, server }) => {
    await openProduction(page, server, { scenes: [{ scene_number: "1" }, { scene_number: " 2 " }] });
    await tableRow(page, 1).hover();
    await page.locator('[data-row-delete="1"]').click();
    const dialog = page.getByRole("alertdialog");
    await expect(dialog).toContainText('This will permanently delete scene "2" and remove all character assignments.');
    await dialog.getByRole("button", { name: "Cancel" }).click();
    expect(await listScenes(server)).toHaveLength(2);

    await tableRow(page, 1).hover();
    await page.locator('[data-row-delete="1"]').click();
    await page.getByRole("alertdialog").getByRole("button", { name: "Delete" }).click();
    await expect.poll(async () => (await listScenes(server)).map((s) => s.scene_number)).toEqual(["1"]);
    await expect(cell(page, 1, NUM)).toHaveValue("");
  });

  test("a failed save or delete shows its error; the row is saved when left again", async ({ page, server }) => {
    await openProduction(page, server, { scenes: [{ scene_number: "1" }] });
    let fail = true;
    await page.route("**/invoke/update_scene", (route) =>
      fail ? route.fulfill({ status: 400, contentType: "application/json", body: JSON.stringify("Database error: disk I/O error") }) : route.continue(),
    );
    await typeInto(page, 0, TITLE, "Kept");
    await cell(page, 1, TITLE).click();
    await expect(errorStrip(page)).toHaveText("Row 1: Save failed: Database error: disk I/O error");
    fail = false;
    await cell(page, 0, TITLE).click();
    await cell(page, 1, TITLE).click();
    await expect(errorStrip(page)).toHaveCount(0);
    await expect.poll(async () => (await listScenes(server))[0].title).toBe("Kept");

    await page.route("**/invoke/delete_scene", (route) =>
      route.fulfill({ status: 400, contentType: "application/json", body: JSON.stringify("No project open") }),
    );
    await tableRow(page, 0).hover();
    await page.locator('[data-row-delete="0"]').click();
    await page.getByRole("alertdialog").getByRole("button", { name: "Delete" }).click();
    await expect(errorStrip(page)).toHaveText("Row 1: Save failed: No project open");
    await expect(cell(page, 0, NUM)).toHaveValue("1");
  });

  test("filters and sort: blank episodes stay, typing never re-sorts, leaving the row does", async ({ page, server }) => {
    const { characters } = await openProduction(page, server, {
      characters: cast,
      storyDays: [{ day_number: 2 }, { day_number: 10 }],
      scenes: [
        { scene_number: "1", episode: "101", day: 10, characters: ["Anna"] },
        { scene_number: "2", episode: "102", day: 2 },
        { scene_number: "3", day: 2, characters: ["Ben"] },
        { scene_number: "4", episode: "101" },
      ],
    });
    const shownNumbers = async () => {
      const values: string[] = [];
      for (const row of await page.locator("tbody tr[data-index]").all()) {
        values.push(await row.locator('[data-col="1"] input').inputValue());
      }
      return values.filter((value) => value !== "");
    };
    const bar = page.locator('[data-view="scenes"]');
    await bar.getByRole("button", { name: /^Episodes/ }).click();
    await page.getByRole("option", { name: "101" }).click();
    await page.keyboard.press("Escape");
    await expect.poll(shownNumbers).toEqual(["1", "3", "4"]);

    await bar.getByRole("button", { name: /^Characters/ }).click();
    await page.getByRole("option", { name: /Ben/ }).click();
    await page.keyboard.press("Escape");
    await expect.poll(shownNumbers).toEqual(["3"]);
    await bar.getByRole("button", { name: "Clear filter" }).first().click();
    await bar.getByRole("button", { name: "Clear filter" }).first().click();
    await expect.poll(shownNumbers).toEqual(["1", "2", "3", "4"]);

    // story day ascending: 2 before 10, rows without a day after them, empty rows last
    await page.getByRole("columnheader", { name: "Story Day" }).click();
    await expect.poll(shownNumbers).toEqual(["2", "3", "1", "4"]);
    await page.getByRole("columnheader", { name: "Story Day" }).click();
    await expect.poll(shownNumbers).toEqual(["4", "1", "2", "3"]);

    await page.getByRole("columnheader", { name: "Scene #" }).click();
    await expect.poll(shownNumbers).toEqual(["1", "4", "2", "3"]);
    // typing 0 before scene 3 does not move it while the cell is edited
    const sceneThree = page.locator('tbody tr[data-index="3"] [data-col="1"] input');
    await sceneThree.click();
    await page.keyboard.press("Home");
    await page.keyboard.type("0");
    await page.keyboard.press("Tab");
    await expect.poll(shownNumbers).toEqual(["1", "4", "2", "03"]);
    await page.locator('tbody tr[data-index="0"] [data-col="2"] input').click();
    await expect.poll(shownNumbers).toEqual(["1", "4", "2", "03"]);
    expect(characters).toHaveLength(4);
    await expect.poll(async () => (await listScenes(server)).map((s) => s.scene_number)).toEqual(["1", "2", "03", "4"]);
  });

  test("the shorthand picker lists the twelve combinations, marks the cell's, and a pick is saved", async ({
    page,
    server,
  }) => {
    await openProduction(page, server, { scenes: [{ scene_number: "1", int_ext: "INT", time_of_day: "NIGHT" }] });
    await cell(page, 0, MOOD).hover();
    await page.getByRole("button", { name: "Pick Int/Ext · Time of Day" }).first().click();
    const list = page.getByRole("listbox", { name: "Pick Int/Ext · Time of Day" });
    await expect(list.getByRole("option")).toHaveCount(12);
    await expect(list.getByRole("option", { selected: true })).toHaveText("INT/NIGHT");
    await list.getByRole("option", { name: "EXT/MORNING", exact: true }).click();
    await expect(list).toHaveCount(0);
    await expect(cell(page, 0, MOOD)).toHaveValue("EXT/MORNING");
    await cell(page, 1, NUM).click();
    await expect.poll(async () => (await listScenes(server))[0]).toMatchObject({ int_ext: "EXT", time_of_day: "MORNING" });
  });

  test("a new sort starts at the top, from wherever the table was scrolled", async ({ page, server }) => {
    // Titles run against the scene numbers: sorting by title reverses the rows.
    await openProduction(page, server, {
      scenes: Array.from({ length: 80 }, (_, i) => ({ scene_number: String(i + 1), title: `T${String(80 - i).padStart(2, "0")}` })),
    });
    const scroller = page.locator('[data-slot="spreadsheet-grid"] > div').first();
    const scrollTop = () => scroller.evaluate((element) => element.scrollTop);
    const scrollDown = async () => {
      await scroller.evaluate((element) => (element.scrollTop = 1500));
      await expect.poll(scrollTop).toBeGreaterThan(0);
    };
    await scrollDown();
    await page.getByRole("columnheader", { name: "Scene #" }).click();
    await expect(page.getByRole("columnheader", { name: "Scene #" })).toHaveAttribute("aria-sort", "ascending");
    await expect.poll(scrollTop).toBe(0);

    await scrollDown();
    await page.getByRole("columnheader", { name: "Descriptor" }).click();
    await expect(page.getByRole("columnheader", { name: "Descriptor" })).toHaveAttribute("aria-sort", "ascending");
    await expect.poll(scrollTop).toBe(0);
    await expect(cell(page, 79, TITLE)).toBeInViewport();
    await expect(cell(page, 79, TITLE)).toHaveValue("T01");
  });

  test("characters: split columns, badges staged with Shift copied into other rows' extras", async ({ page, server }) => {
    await openProduction(page, server, {
      characters: cast,
      scenes: [
        { scene_number: "1", characters: ["Anna", "Crowd", "Faller"] },
        { scene_number: "2", characters: ["Ben"] },
        { scene_number: "3" },
      ],
    });
    await expect(characterCell(page, 0, 6)).toContainText("Anna");
    await expect(characterCell(page, 0, 6)).not.toContainText("Crowd");
    await expect(characterCell(page, 0, 7)).toContainText("Crowd");

    // a badge pressed stages it; Shift adds another
    const badge = (name: string) => characterCell(page, 0, 7).locator('[data-slot="character-badge"]', { hasText: name });
    await badge("Crowd").click();
    await badge("Faller").click({ modifiers: ["Shift"] });
    await expect(badge("Crowd")).toHaveClass(/ring-2/);
    await page.keyboard.press("Control+c");
    await characterCell(page, 1, 7).click({ position: { x: 90, y: 10 } });
    await characterCell(page, 2, 7).click({ position: { x: 90, y: 10 }, modifiers: ["Shift"] });
    await page.keyboard.press("Control+v");
    await expect(characterCell(page, 2, 7)).toContainText("Faller");

    const scenes = await listScenes(server);
    await expect.poll(async () => (await sceneCharacterNames(server, scenes[1].id)).sort()).toEqual(["Ben", "Crowd", "Faller"]);
    await expect.poll(async () => (await sceneCharacterNames(server, scenes[2].id)).sort()).toEqual(["Crowd", "Faller"]);

    // removing one badge removes that membership alone
    await characterCell(page, 1, 6).getByRole("button", { name: "Delete Ben" }).click();
    await expect.poll(async () => (await sceneCharacterNames(server, scenes[1].id)).sort()).toEqual(["Crowd", "Faller"]);
  });

  test("the columns menu hides columns and joins the character columns, stored in the project", async ({
    page,
    server,
  }) => {
    await openProduction(page, server, { characters: cast, scenes: [{ scene_number: "1", characters: ["Anna", "Crowd"] }] });
    await page.getByRole("button", { name: "Columns" }).click();
    const menu = page.getByRole("dialog", { name: "Columns" });
    // The boxes show the stored settings, which change one scheduler turn after the click.
    await menu.getByLabel("Synopsis").click();
    await expect(menu.getByLabel("Synopsis")).not.toBeChecked();
    await expect(page.getByRole("columnheader", { name: "Synopsis" })).toHaveCount(0);
    await menu.getByLabel("Split principals and extras into separate columns").click();
    await expect(menu.getByLabel("Extras", { exact: true })).toHaveCount(0);
    await page.keyboard.press("Escape");
    await expect(page.getByRole("columnheader", { name: "Extras" })).toHaveCount(0);
    await expect(characterCell(page, 0, 6)).toContainText("Anna");
    await expect(characterCell(page, 0, 6)).toContainText("Crowd");
    await expect(page.getByRole("button", { name: /^Columns/ })).toContainText("1");
    await expect
      .poll(() => server.invoke<{ hidden_scene_columns: string[]; split_character_columns: boolean }>("get_project_settings"))
      .toMatchObject({ hidden_scene_columns: ["synopsis"], split_character_columns: false });
  });
});

test.describe("scene table: nothing typed is lost", () => {
  const typed = async (page: Page) => {
    await typeInto(page, 0, NUM, "7");
    await typeInto(page, 0, SYNOPSIS, "Typed just before leaving");
  };

  test("on a tab switch and a view switch", async ({ page, server }) => {
    await openProduction(page, server, { scenes: [{ scene_number: "1" }, { scene_number: "2" }, { scene_number: "3" }] });
    await typeInto(page, 0, TITLE, "Tab switch");
    await page.getByRole("tab", { name: "Scenes" }).click();
    await expect.poll(async () => (await listScenes(server))[0].title).toBe("Tab switch");

    await page.getByRole("tab", { name: "Table" }).click();
    await typeInto(page, 1, TITLE, "View switch");
    await showView(page, "Story Days");
    await expect.poll(async () => (await listScenes(server))[1].title).toBe("View switch");

    // a shorthand cell still being edited is normalised as it goes
    await showView(page, "Scenes");
    await typeInto(page, 2, MOOD, "an");
    await page.getByRole("button", { name: "Settings", exact: true }).click();
    await expect.poll(async () => (await listScenes(server))[2]).toMatchObject({ int_ext: "EXT", time_of_day: "NIGHT" });
  });

  test("when the project is closed", async ({ page, server }) => {
    await openProduction(page, server, {});
    await typed(page);
    await closeProject(page);
    expect(await listScenes(server).catch(() => null)).toBeNull(); // the project is closed
    await server.invoke("open_project", { path: server.project("production.db") });
    expect((await listScenes(server)).map((s) => [s.scene_number, s.synopsis])).toEqual([["7", "Typed just before leaving"]]);
  });

  test("when the window closes", async ({ page, server }) => {
    await openProduction(page, server, {});
    await typed(page);
    await page.evaluate(() => (window as unknown as { quilloryBeforeClose(): Promise<void> }).quilloryBeforeClose());
    expect((await listScenes(server)).map((s) => [s.scene_number, s.synopsis])).toEqual([["7", "Typed just before leaving"]]);
  });

  test("a row refused for its shorthand keeps everything typed in it across a view switch, until it is mended", async ({
    page,
    server,
  }) => {
    await openProduction(page, server, { scenes: [{ scene_number: "1" }, { scene_number: "2" }] });
    await typeInto(page, 1, TITLE, "Ferry at dusk");
    await typeInto(page, 1, MOOD, "en");
    await typeInto(page, 2, TITLE, "No number yet");
    await cell(page, 3, NUM).click();
    await expect(errorStrip(page)).toContainText("Row 2:");

    await showView(page, "Overview");
    await showView(page, "Scenes");
    await expect(cell(page, 1, TITLE)).toHaveValue("Ferry at dusk");
    await expect(cell(page, 1, MOOD)).toHaveValue("en");
    await expect(cell(page, 2, TITLE)).toHaveValue("No number yet");
    await expect(errorStrip(page)).toContainText("Row 2:");
    expect((await listScenes(server)).map((s) => s.title)).toEqual([null, null]);

    await cell(page, 1, MOOD).fill("an");
    await typeInto(page, 2, NUM, "3");
    await cell(page, 4, NUM).click();
    await expect
      .poll(async () => (await listScenes(server)).map((s) => [s.scene_number, s.title, s.int_ext, s.time_of_day]))
      .toEqual([
        ["1", null, null, null],
        ["2", "Ferry at dusk", "EXT", "NIGHT"],
        ["3", "No number yet", null, null],
      ]);
    await expect(errorStrip(page)).toHaveCount(0);
  });

  test("a table opened while the last one's saves are still on their way shows them", async ({ page, server }) => {
    await openProduction(page, server, { scenes: [{ scene_number: "1" }] });
    const save = await holdCommand(page, "update_scene");
    await typeInto(page, 0, TITLE, "Slow save");
    await page.getByRole("tab", { name: "Scenes" }).click();
    await save.reached;
    await page.getByRole("tab", { name: "Table" }).click();
    save.release();
    await expect(cell(page, 0, TITLE)).toHaveValue("Slow save");
    // and its first edit does not write the old title back
    await typeInto(page, 0, SYNOPSIS, "After");
    await cell(page, 1, NUM).click();
    await expect.poll(async () => (await listScenes(server))[0]).toMatchObject({ title: "Slow save", synopsis: "After" });
  });
});

test("German labels; shorthand in the German codes", async ({ page, server }) => {
  await openProduction(page, server, { scenes: [{ scene_number: "1", int_ext: "EXT", time_of_day: "EVENING" }] }, { language: "de" });
  await expect(page.getByRole("columnheader")).toHaveText([
    "#",
    "Ep.",
    "Szene #",
    "Zusatz",
    "Stimmung",
    "Motiv",
    "Motiv Detail",
    "Hauptfiguren",
    "Komparsen",
    "Inhaltsangabe",
    "Spieltag",
  ]);
  await expect(cell(page, 0, MOOD)).toHaveValue("A/A");
  await typeInto(page, 1, NUM, "2");
  await typeInto(page, 1, MOOD, "int/night");
  await page.keyboard.press("Enter");
  await expect(cell(page, 1, MOOD)).toHaveValue("I/N");
  await cell(page, 1, MOOD).hover();
  await page.getByRole("button", { name: "Innen/Außen · Tageszeit wählen" }).nth(1).click();
  await page.getByRole("option", { name: "I+A/M" }).click();
  await expect(cell(page, 1, MOOD)).toHaveValue("I+A/M");
  await cell(page, 2, NUM).click();
  await expect.poll(async () => (await listScenes(server))[1]).toMatchObject({ int_ext: "INT/EXT", time_of_day: "MORNING" });
  await typeInto(page, 2, NUM, "3");
  await typeInto(page, 2, DAY, "x");
  await cell(page, 3, NUM).click();
  await expect(errorStrip(page)).toHaveText("Zeile 3: Spieltag muss eine positive ganze Zahl sein.");
});
