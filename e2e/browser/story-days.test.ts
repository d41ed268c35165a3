import type { Page } from "@playwright/test";
import { expect, type Server, test } from "./fixtures";
import { listScenes, listStoryDays, openProduction, type ProductionSpec, showView } from "./scene-builders";

const cards = (page: Page) => page.getByTestId("story-day-card");
const card = (page: Page, name: string) => page.getByRole("button", { name, exact: true });
const form = (page: Page) => page.getByTestId("story-day-form");

const timeline: ProductionSpec = {
  storyDays: [{ day_number: 1, title: "Arrival" }, { day_number: 2 }, { day_number: 3, date: "Fri" }, { day_number: 5 }],
  scenes: [
    { scene_number: "10", int_ext: "INT", time_of_day: "DAY", location: "Studio", day: 2, synopsis: "Breakfast" },
    { scene_number: "9", episode: "101", day: 2 },
    { scene_number: "4", day: 3 },
  ],
};

async function openDays(page: Page, server: Server, spec: ProductionSpec, language?: "de") {
  const production = await openProduction(page, server, spec, { language });
  await showView(page, language === "de" ? "Spieltage" : "Story Days");
  return production;
}

test.describe("story days screen", () => {
  test("the first day is offered number 1; texts are trimmed and blanks inside kept", async ({ page, server }) => {
    await openDays(page, server, {});
    await expect(page.getByText("No story days yet. Add one to start organizing scenes.")).toBeVisible();
    await page.getByRole("button", { name: "Add Day" }).click();
    await expect(form(page).getByLabel("Day #")).toBeFocused();
    await expect(form(page).getByLabel("Day #")).toHaveValue("1");
    await expect(page.getByRole("button", { name: "Add Day" }).first()).toBeDisabled();
    await form(page).getByLabel("Title").fill("  Wedding day ");
    await form(page).getByLabel("Date").fill("Mon Jan 5");
    await form(page).getByLabel("Notes").press("Enter");
    await expect(form(page)).toHaveCount(0);
    expect(await listStoryDays(server)).toMatchObject([{ day_number: 1, title: "Wedding day", date: "Mon Jan 5", notes: null }]);
    await expect(card(page, "Day 1")).toContainText("Wedding day");
    await expect(card(page, "Day 1")).toContainText("Mon Jan 5");
  });

  test("a new day follows the highest number; a cleared number takes the next one", async ({ page, server }) => {
    const { storyDays } = await openDays(page, server, timeline);
    await expect(cards(page)).toHaveCount(4);
    await page.getByRole("button", { name: "Add Day" }).click();
    await expect(form(page).getByLabel("Day #")).toHaveValue("6");
    await form(page).getByRole("button", { name: "Cancel" }).click();

    await card(page, "Day 3").click();
    await expect(form(page).getByLabel("Date")).toHaveValue("Fri");
    await form(page).getByLabel("Day #").fill("");
    await form(page).getByLabel("Date").fill("Fri 9 May");
    await form(page).getByRole("button", { name: "Save" }).click();
    await expect(form(page)).toHaveCount(0);
    const day = (await listStoryDays(server)).find((d) => d.id === storyDays[2].id);
    expect(day).toMatchObject({ day_number: 6, date: "Fri 9 May" });
    // the cards follow the day numbers
    await expect(cards(page).last()).toHaveAccessibleName("Day 6");
  });

  test("saving a day deleted meanwhile keeps the form open with the typed values and the error", async ({ page, server }) => {
    const { storyDays } = await openDays(page, server, timeline);
    await card(page, "Day 2").click();
    await server.invoke("delete_story_day", { id: storyDays[1].id });
    await form(page).getByLabel("Title").fill("Market day");
    await form(page).getByRole("button", { name: "Save" }).click();
    await expect(form(page).getByRole("alert")).toHaveText("Save failed: Not found");
    await expect(form(page).getByLabel("Title")).toHaveValue("Market day");
    // The refreshed list no longer holds the day, but its open form stays until it is cancelled.
    await expect(cards(page)).toHaveCount(4);
    await form(page).getByRole("button", { name: "Cancel" }).click();
    await expect(cards(page)).toHaveCount(3);
    expect((await listStoryDays(server)).map((d) => d.day_number)).toEqual([1, 3, 5]);
  });

  test("a card opens by click, Enter or Space; keys in the form stay the form's; Escape cancels", async ({
    page,
    server,
  }) => {
    const { storyDays } = await openDays(page, server, timeline);
    await card(page, "Day 2").focus();
    await page.keyboard.press("Space");
    const title = form(page).getByLabel("Title");
    await title.pressSequentially("Long day");
    await expect(title).toHaveValue("Long day");
    await title.press("Escape");
    await expect(form(page)).toHaveCount(0);
    expect((await listStoryDays(server)).find((d) => d.id === storyDays[1].id)?.title).toBeNull();

    await card(page, "Day 2").focus();
    await page.keyboard.press("Enter");
    await form(page).getByLabel("Title").fill("Long day");
    await form(page).getByLabel("Title").press("Enter");
    await expect(form(page)).toHaveCount(0);
    expect((await listStoryDays(server)).find((d) => d.id === storyDays[1].id)?.title).toBe("Long day");
  });

  test("each card's scenes open as chips in natural order, without opening the form", async ({ page, server }) => {
    await openDays(page, server, timeline);
    const day2 = card(page, "Day 2");
    await day2.getByText("2 scenes").click();
    await expect(form(page)).toHaveCount(0);
    const chips = day2.getByTestId("scene-chip");
    await expect(chips).toHaveText(["9", "10INT · DAY · Studio"]);
    await expect(chips.nth(1)).toHaveAttribute("title", "Breakfast");

    await card(page, "Day 5").getByText("0 scenes").click();
    await expect(card(page, "Day 5")).toContainText("No scenes");
    await expect(card(page, "Day 3")).toContainText("1 scene");
  });

  test("deleting a day asks first and keeps its scenes without a story day", async ({ page, server }) => {
    const { scenes } = await openDays(page, server, timeline);
    await card(page, "Day 2").getByRole("button", { name: "Delete story day" }).click();
    const dialog = page.getByRole("alertdialog");
    await expect(dialog).toContainText(
      "This will permanently delete Day 2. Any scenes assigned to this day will keep their data but lose their story day assignment.",
    );
    await expect(form(page)).toHaveCount(0);
    await dialog.getByRole("button", { name: "Delete" }).click();
    await expect(dialog).toHaveCount(0);
    await expect(cards(page)).toHaveCount(3);
    const stored = await listScenes(server);
    expect(stored.map((scene) => [scene.scene_number, scene.story_day_id])).toEqual([
      ["10", null],
      ["9", null],
      ["4", scenes[2].story_day_id],
    ]);
  });

  test("German texts and plural forms; chips keep the stored values", async ({ page, server }) => {
    await openDays(page, server, timeline, "de");
    await expect(page.getByRole("heading", { name: "Spieltage" })).toBeVisible();
    await expect(card(page, "Spieltag 3")).toContainText("1 Szene");
    await card(page, "Spieltag 2").getByText("2 Szenen").click();
    await expect(card(page, "Spieltag 2").getByTestId("scene-chip").nth(1)).toHaveText("10INT · DAY · Studio");
    await page.getByRole("button", { name: "Spieltag hinzufügen" }).click();
    await expect(form(page).getByLabel("Tag #")).toHaveValue("6");
    await expect(form(page).getByRole("button", { name: "Spieltag hinzufügen" })).toBeVisible();
  });
});
