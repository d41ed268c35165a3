import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";
import { closeProject } from "./helpers";
import {
  listAllLocationDetails,
  listLocations,
  listScenes,
  openProduction,
  type ProductionSpec,
  type Scene,
  sceneCharacterNames,
} from "./scene-builders";

const breakdown: ProductionSpec = {
  storyDays: [{ day_number: 1, title: "Arrival" }, { day_number: 2 }],
  locations: [{ name: "Studio", details: ["Kitchen", "Hall"] }],
  characters: [
    { character_name: "Anna", actor_name: "Jo Beck", role_number: "1" },
    { character_name: "Ben", role_number: "2" },
    { character_name: "Clara", role_number: "3" },
    { character_name: "Crowd", character_type: "extra", quantity: 12 },
  ],
  scenes: [
    {
      scene_number: "1",
      episode: "101",
      title: "Opening",
      int_ext: "INT",
      time_of_day: "DAY",
      location: "Studio",
      detail: "Kitchen",
      day: 1,
      synopsis: "Anna arrives.",
      characters: ["Anna"],
    },
    { scene_number: "2", episode: "101", int_ext: "EXT", time_of_day: "NIGHT", weather: "RAIN", day: 2 },
    { scene_number: "3", episode: "102", title: "Night ride" },
  ],
};

const sceneList = (page: Page) => page.getByTestId("scene-list");
const editForm = (page: Page) => page.getByTestId("scene-edit-form");
const row = (page: Page, text: string) => sceneList(page).getByText(text, { exact: true });

async function openList(page: Page, tab = "Scenes") {
  await page.getByRole("tab", { name: tab, exact: true }).click();
  await expect(page.getByRole("tab", { name: tab, exact: true })).toHaveAttribute("aria-selected", "true");
}

const characterFilter = (page: Page) => page.locator('[data-view="scenes"]').getByRole("button", { name: /^Characters/ });

async function choose(page: Page, label: string, option: string) {
  await editForm(page).getByLabel(label, { exact: true }).click();
  await page.getByRole("option", { name: option, exact: true }).click();
}

const sceneById = async (server: Parameters<typeof listScenes>[0], id: number) =>
  (await listScenes(server)).find((scene) => scene.id === id) as Scene;

test.describe("scenes screen", () => {
  test("opens on the table tab; the list shows each scene's facts", async ({ page, server }) => {
    await openProduction(page, server, breakdown);
    await expect(page.getByRole("tab", { name: "Table" })).toHaveAttribute("aria-selected", "true");
    await openList(page);
    const first = sceneList(page).locator(".group").first();
    await expect(first).toContainText("Opening");
    await expect(first).toContainText("INT · DAY · Studio · Kitchen");
    await expect(first).toContainText("Day 1");
    await expect(first).toContainText("Anna arrives.");
    await expect(first).toContainText("Anna");
    await expect(sceneList(page).locator(".group").nth(1)).toContainText("EXT · NIGHT · RAIN");
  });

  test("the edit form saves every field and creates a new location with its detail", async ({ page, server }) => {
    // fourteen fields, four of them select lists: a long walk on a busy machine
    test.slow();
    const { scenes, storyDays } = await openProduction(page, server, breakdown);
    await openList(page);
    await row(page, "Night ride").click();
    const form = editForm(page);
    await expect(form.getByLabel("Scene #")).toBeFocused();

    await form.getByLabel("Scene #").fill("3A");
    await form.getByLabel("Episode").fill(" 103 ");
    await choose(page, "Story Day", "Day 1 — Arrival");
    await form.getByLabel("Shoot Date").fill("2026-04-01");
    await choose(page, "INT/EXT", "INT/EXT");
    await choose(page, "Time of Day", "EVENING");
    await form.getByLabel("Location", { exact: true }).fill("Harbour");
    await form.getByLabel("Location Detail").fill(" Pier ");
    await form.getByLabel("Descriptor").fill("Storm");
    await form.getByLabel("Synopsis").fill("Ben loses the boat.\nAnna watches.");
    await form.getByLabel("Notes").fill("Wind machine");
    await form.getByLabel("Pages").fill("1 2/8");
    await choose(page, "Weather", "WIND");
    await choose(page, "Baseline Condition", "WET");
    await form.getByRole("button", { name: "Save" }).click();
    await expect(form).toHaveCount(0);

    const saved = await sceneById(server, scenes[2].id);
    const harbour = (await listLocations(server)).find((location) => location.name === "Harbour")!;
    const pier = (await listAllLocationDetails(server)).find((detail) => detail.name === "Pier")!;
    expect(pier.location_id).toBe(harbour.id);
    expect(saved).toMatchObject({
      scene_number: "3A",
      episode: "103",
      story_day_id: storyDays[0].id,
      shooting_date: "2026-04-01",
      int_ext: "INT/EXT",
      time_of_day: "EVENING",
      location_id: harbour.id,
      location_detail_id: pier.id,
      title: "Storm",
      synopsis: "Ben loses the boat.\nAnna watches.",
      notes: "Wind machine",
      page_count: "1 2/8",
      weather: "WIND",
      baseline_condition: "WET",
    });
    await expect(sceneList(page)).toContainText("INT/EXT · EVENING · WIND · WET · Harbour · Pier");
  });

  test("a new location empties the detail; clearing the location removes both", async ({ page, server }) => {
    const { scenes } = await openProduction(page, server, breakdown);
    await openList(page);
    await row(page, "Opening").click();
    const form = editForm(page);
    const location = form.getByLabel("Location", { exact: true });
    const detail = form.getByLabel("Location Detail");
    await expect(detail).toHaveValue("Kitchen");

    await location.fill("Harbour");
    await expect(detail).toHaveValue("");
    await location.fill("");
    await expect(detail).toBeDisabled();
    await location.press("Enter");
    await expect(form).toHaveCount(0);
    expect(await sceneById(server, scenes[0].id)).toMatchObject({ location_id: null, location_detail_id: null });
    // Studio was made by hand, so it stays although no scene uses it now
    expect((await listLocations(server)).map((l) => l.name)).toEqual(["Studio"]);
  });

  test("Escape discards; a press outside saves a changed form and leaves an unchanged one open", async ({
    page,
    server,
  }) => {
    const { scenes } = await openProduction(page, server, breakdown);
    await openList(page);
    await row(page, "Opening").click();
    await editForm(page).getByLabel("Descriptor").fill("Discarded");
    await editForm(page).getByLabel("Descriptor").press("Escape");
    await expect(editForm(page)).toHaveCount(0);
    expect((await sceneById(server, scenes[0].id)).title).toBe("Opening");

    await row(page, "Opening").click();
    await page.getByRole("tab", { name: "Scenes" }).click();
    await expect(editForm(page)).toBeVisible();

    await editForm(page).getByLabel("Descriptor").fill("Arrival at dawn");
    // an open select list belongs to the form: choosing in it is not a press outside
    await choose(page, "Weather", "SNOW");
    await expect(editForm(page)).toBeVisible();
    await page.getByRole("tab", { name: "Scenes" }).click();
    await expect(editForm(page)).toHaveCount(0);
    expect(await sceneById(server, scenes[0].id)).toMatchObject({ title: "Arrival at dawn", weather: "SNOW" });
  });

  test("opening another scene saves the changed form first", async ({ page, server }) => {
    const { scenes } = await openProduction(page, server, breakdown);
    await openList(page);
    await row(page, "Opening").click();
    await editForm(page).getByLabel("Synopsis").fill("Changed before moving on.");
    await row(page, "Night ride").click();
    await expect(editForm(page).getByLabel("Descriptor")).toHaveValue("Night ride");
    await expect.poll(async () => (await sceneById(server, scenes[0].id)).synopsis).toBe("Changed before moving on.");
  });

  test("characters are written at once, several from one opening of the picker, and stay after Cancel", async ({
    page,
    server,
  }) => {
    const { scenes } = await openProduction(page, server, breakdown);
    await openList(page);
    await row(page, "Night ride").click();
    await editForm(page).getByRole("button", { name: "Add" }).click();
    const picker = page.getByRole("dialog", { name: "Characters" });
    await expect(picker.getByPlaceholder("Search characters…")).toBeFocused();
    await expect(picker.getByRole("option")).toHaveText(["Anna (Jo Beck)", "Ben", "Clara", "Crowd"]);
    await expect(picker.getByRole("listbox")).toHaveText(/^Principals.*Clara\s*Extras\s*Crowd$/);

    await picker.getByRole("option", { name: "Crowd" }).click();
    await picker.getByPlaceholder("Search characters…").fill("beck");
    await picker.getByRole("option", { name: "Anna (Jo Beck)" }).click();
    await expect(picker.getByPlaceholder("Search characters…")).toHaveValue("");
    // the arrow keys walk the remaining entries, Ben and Clara; Enter takes the active one
    await picker.getByPlaceholder("Search characters…").press("ArrowDown");
    await picker.getByPlaceholder("Search characters…").press("ArrowDown");
    await picker.getByPlaceholder("Search characters…").press("Enter");
    await picker.getByPlaceholder("Search characters…").fill("zz");
    await expect(picker).toContainText("No matches");
    await page.keyboard.press("Escape");

    await expect.poll(() => sceneCharacterNames(server, scenes[2].id)).toEqual(["Anna", "Clara", "Crowd"]);
    await editForm(page).getByRole("button", { name: "Delete Clara" }).click();
    await editForm(page).getByRole("button", { name: "Cancel" }).click();
    await expect(editForm(page)).toHaveCount(0);
    await expect.poll(() => sceneCharacterNames(server, scenes[2].id)).toEqual(["Anna", "Crowd"]);
    await expect(sceneList(page)).toContainText("Anna, Crowd");
  });

  test("a failed save shows its message and keeps the form with what was typed", async ({ page, server }) => {
    const { scenes } = await openProduction(page, server, breakdown);
    await openList(page);
    await row(page, "Night ride").click();
    await editForm(page).getByLabel("Descriptor").fill("Lost?");
    await server.invoke("delete_scene", { id: scenes[2].id });
    await editForm(page).getByRole("button", { name: "Save" }).click();
    await expect(editForm(page).getByRole("alert")).toHaveText("Save failed: Database error: Query returned no rows");
    await expect(editForm(page).getByLabel("Descriptor")).toHaveValue("Lost?");
    // typing clears the message
    await editForm(page).getByLabel("Descriptor").press("End");
    await editForm(page).getByLabel("Descriptor").pressSequentially("!");
    await expect(editForm(page).getByRole("alert")).toHaveCount(0);
  });

  test("a new scene goes after the last scene, even one the filter hides, and opens its form", async ({
    page,
    server,
  }) => {
    const { scenes } = await openProduction(page, server, breakdown);
    await openList(page);
    await page.getByRole("button", { name: "Episodes" }).click();
    await page.getByRole("option", { name: "101" }).click();
    await page.keyboard.press("Escape");
    await expect(row(page, "Night ride")).toHaveCount(0);

    await page.getByRole("button", { name: "Scene", exact: true }).click();
    const form = editForm(page);
    await expect(form.getByLabel("Scene #")).toBeFocused();
    await form.getByLabel("Scene #").fill("4");
    await form.getByLabel("Scene #").press("Enter");
    await expect(form).toHaveCount(0);

    const stored = await listScenes(server);
    expect(stored.map((scene) => scene.scene_number)).toEqual(["1", "2", "3", "4"]);
    expect(stored[3].position).toBeGreaterThan(scenes[2].position);
    // a scene without an episode stays visible under the filter
    await expect(row(page, "4")).toBeVisible();
  });

  test("deleting asks first; a scene without number is named (untitled)", async ({ page, server }) => {
    await openProduction(page, server, { scenes: [{ scene_number: "7" }, { scene_number: "" }] });
    await openList(page);
    const rows = sceneList(page).locator(".group");
    await rows.nth(1).hover();
    await rows.nth(1).getByRole("button", { name: "Delete scene" }).click();
    const dialog = page.getByRole("alertdialog");
    await expect(dialog).toContainText('This will permanently delete scene "(untitled)" and remove all character assignments.');
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await expect(editForm(page)).toHaveCount(0);
    expect(await listScenes(server)).toHaveLength(2);

    await rows.nth(0).hover();
    await rows.nth(0).getByRole("button", { name: "Delete scene" }).click();
    await expect(dialog).toContainText('scene "7"');
    await dialog.getByRole("button", { name: "Delete" }).click();
    await expect(dialog).toHaveCount(0);
    expect((await listScenes(server)).map((scene) => scene.scene_number)).toEqual([""]);
  });

  test("sorting by episode and scene number renumbers all scenes after an open form is saved", async ({
    page,
    server,
  }) => {
    await openProduction(page, server, {
      scenes: [
        { scene_number: "2", episode: "101" },
        { scene_number: "5" },
        { scene_number: "10", episode: "101" },
        { scene_number: "1A", episode: "101" },
        { scene_number: "9", episode: "102" },
      ],
    });
    await openList(page);
    await row(page, "9").click();
    await editForm(page).getByLabel("Episode").fill("100");
    // the press on the button saves the form; the reorder waits for that save
    await page.getByRole("button", { name: "Sort by episode + scene #" }).click();
    await expect
      .poll(async () => (await listScenes(server)).map((scene) => `${scene.episode ?? ""}:${scene.scene_number}`))
      .toEqual(["100:9", "101:1A", "101:2", "101:10", ":5"]);
    const positions = (await listScenes(server)).map((scene) => scene.position);
    expect(positions).toEqual([10, 20, 30, 40, 50]);
    await expect(sceneList(page).locator(".group").first()).toContainText("9");
  });

  test("closing the project saves an open form like a press outside", async ({ page, server }) => {
    const { scenes } = await openProduction(page, server, breakdown);
    await openList(page);
    await row(page, "Opening").click();
    await editForm(page).getByLabel("Descriptor").fill("Kept on close");
    await closeProject(page);
    await page.getByTestId("recent-project").first().getByRole("button").first().click();
    await expect(page.locator("[data-view]")).toHaveCount(1);
    expect((await sceneById(server, scenes[0].id)).title).toBe("Kept on close");
  });

  test("a view switch by keyboard saves an open form too", async ({ page, server }) => {
    const { scenes } = await openProduction(page, server, breakdown);
    await openList(page);
    await row(page, "Opening").click();
    await editForm(page).getByLabel("Descriptor").fill("Kept on switch");
    await page.getByRole("navigation").getByRole("button", { name: "Story Days" }).focus();
    await page.keyboard.press("Enter");
    await expect(page.locator('[data-view="story-days"]')).toBeVisible();
    await expect.poll(async () => (await sceneById(server, scenes[0].id)).title).toBe("Kept on switch");
  });

  test("the character filter searches name, actor and role number and counts its choice", async ({ page, server }) => {
    await openProduction(page, server, breakdown);
    await characterFilter(page).click();
    const popover = page.getByRole("dialog", { name: "Characters" });
    await popover.getByPlaceholder("Search characters…").fill("jo b");
    await expect(popover.getByRole("option")).toHaveText(["1Anna (Jo Beck)"]);
    await popover.getByRole("option").click();
    await page.keyboard.press("Escape");
    await expect(characterFilter(page)).toHaveText(/^Characters\s*1$/);
    await page.getByRole("button", { name: "Clear filter" }).click();
    await expect(characterFilter(page)).toHaveText("Characters");
    // the character filter belongs to the table tab
    await openList(page);
    await expect(characterFilter(page)).toHaveCount(0);
  });
});

test.describe("scenes screen in German", () => {
  test("labels, values and the delete dialog are German", async ({ page, server }) => {
    await openProduction(page, server, breakdown, { language: "de" });
    await expect(page.getByRole("tab", { name: "Tabelle" })).toHaveAttribute("aria-selected", "true");
    await openList(page, "Szenen");
    await expect(sceneList(page).locator(".group").first()).toContainText("INNEN · TAG · Studio · Kitchen");
    await expect(sceneList(page).locator(".group").first()).toContainText("Spieltag 1");
    await expect(page.getByRole("button", { name: "Nach Episode + Szene # sortieren" })).toBeVisible();

    await row(page, "Opening").click();
    await expect(editForm(page).getByLabel("Tageszeit")).toHaveText("TAG");
    await expect(editForm(page).getByLabel("Motiv Detail")).toHaveValue("Kitchen");
    await editForm(page).getByRole("button", { name: "Abbrechen" }).click();

    const first = sceneList(page).locator(".group").first();
    await first.hover();
    await first.getByRole("button", { name: "Szene löschen" }).click();
    await expect(page.getByRole("alertdialog")).toContainText(
      'Die Szene "1" und alle Figurenzuordnungen werden endgültig gelöscht.',
    );
  });
});

test("a project without scenes says how to start", async ({ page, server }) => {
  await openProduction(page, server, {});
  await openList(page);
  await expect(page.getByText("No scenes yet. Add a story day or scene to get started.")).toBeVisible();
  await expect(page.getByRole("button", { name: "Sort by episode + scene #" })).toBeDisabled();
});
