import type { Page } from "@playwright/test";
import { expect, type Server, test } from "./fixtures";
import { openProduction, type ProductionSpec, showView } from "./scene-builders";

const scenesShown = (page: Page) => page.getByTestId("overview-scene");
const dayHeaders = (page: Page) => page.getByTestId("overview-day");
const exportButton = (page: Page, name = "Export PDF") => page.getByRole("button", { name });

const breakdown: ProductionSpec = {
  storyDays: [{ day_number: 1, title: "Arrival" }, { day_number: 2 }],
  characters: [
    { character_name: "Anna", role_number: "1" },
    { character_name: "Crowd", character_type: "extra", quantity: 12 },
    { character_name: "Passer-by", character_type: "extra", quantity: 1 },
  ],
  scenes: [
    {
      scene_number: "12",
      episode: "101",
      title: "Opening",
      int_ext: "EXT",
      time_of_day: "EVENING",
      location: "Studio",
      detail: "Kitchen",
      day: 1,
      synopsis: "Anna arrives.",
      characters: ["Crowd", "Anna", "Passer-by"],
    },
    { scene_number: "3", episode: "101", day: 1 },
    { scene_number: "7", episode: "102", int_ext: "INT", day: 2 },
    { scene_number: "12", location: "Harbour" },
    { scene_number: "2", episode: "103" },
  ],
};

async function openOverview(page: Page, server: Server, spec: ProductionSpec, language?: "de") {
  const production = await openProduction(page, server, spec, { language });
  await showView(page, language === "de" ? "Übersicht" : "Overview");
  await expect(page.locator('[data-view="overview"]')).toBeVisible();
  return production;
}

test.describe("overview screen", () => {
  test("lists story days with their scenes in natural order, then the unassigned ones", async ({ page, server }) => {
    await openOverview(page, server, breakdown);
    await expect(page.getByRole("heading", { name: "Project Overview" })).toBeVisible();
    await expect(dayHeaders(page)).toHaveText(["Day 1 — Arrival", "Day 2"]);
    await expect(page.getByRole("heading", { name: "Unassigned" })).toBeVisible();
    await expect(scenesShown(page).locator(".font-mono.font-bold")).toHaveText(["101 - 3", "101 - 12", "102 - 7", "103 - 2", "12"]);

    const opening = scenesShown(page).nth(1);
    await expect(opening).toContainText("Opening");
    await expect(opening).toContainText("EXT/EVENING");
    await expect(opening).toContainText("Studio, Kitchen");
    await expect(opening).toContainText("Anna arrives.");
    // principals as filled badges, the others dashed with their quantity, an extra of one included
    await expect(opening.locator('[data-slot="badge"][data-variant="default"]')).toHaveText(["Anna"]);
    await expect(opening.locator('[data-slot="badge"][data-variant="outline"]')).toHaveText(["Crowd ×12", "Passer-by ×1"]);
    await expect(scenesShown(page).nth(2)).toContainText("INT");
    await expect(scenesShown(page).nth(4)).toContainText("Harbour");
  });

  test("the episode filter keeps scenes without an episode and drops emptied days and the divider", async ({
    page,
    server,
  }) => {
    await openOverview(page, server, breakdown);
    await page.getByRole("button", { name: "Episodes" }).click();
    await page.getByRole("option", { name: "102" }).click();
    await expect(dayHeaders(page)).toHaveText(["Day 2"]);
    await page.getByRole("option", { name: "102" }).click();
    await page.getByRole("option", { name: "103" }).click();
    await page.keyboard.press("Escape");
    // only unassigned scenes remain: no day group, no divider above them
    await expect(dayHeaders(page)).toHaveCount(0);
    await expect(scenesShown(page).locator(".font-mono.font-bold")).toHaveText(["103 - 2", "12"]);
    await expect(page.locator(".border-t", { has: page.getByRole("heading", { name: "Unassigned" }) })).toHaveCount(0);
    await expect(exportButton(page)).toBeEnabled();
    await page.getByRole("button", { name: "Clear filter" }).click();
    await expect(dayHeaders(page)).toHaveCount(2);
  });

  test("export is disabled once the filter leaves nothing", async ({ page, server }) => {
    const { scenes } = await openOverview(page, server, {
      storyDays: [{ day_number: 1 }],
      scenes: [
        { scene_number: "1", episode: "101", day: 1 },
        { scene_number: "2", episode: "102" },
      ],
    });
    await expect(exportButton(page)).toBeEnabled();
    await page.getByRole("button", { name: "Episodes" }).click();
    await page.getByRole("option", { name: "102" }).click();
    await page.keyboard.press("Escape");
    await expect(dayHeaders(page)).toHaveCount(0);
    await expect(scenesShown(page)).toHaveCount(1);

    // the only scene of episode 102 moves to another episode elsewhere; the overview is read again
    await server.invoke("update_scene", { input: { ...scenes[1], episode: "104" } });
    await page.evaluate(() => window.dispatchEvent(new Event("visibilitychange")));
    await expect(page.getByText("No scenes yet.")).toBeVisible();
    await expect(exportButton(page)).toBeDisabled();
  });

  test("days without scenes show their headers; an empty project says so and cannot export", async ({
    page,
    server,
  }) => {
    await openOverview(page, server, { storyDays: [{ day_number: 1 }, { day_number: 2 }] });
    await expect(dayHeaders(page)).toHaveText(["Day 1", "Day 2"]);
    await expect(page.getByRole("button", { name: "Episodes" })).toHaveCount(0);
    await expect(exportButton(page)).toBeEnabled();

    await server.invoke("delete_story_day", { id: (await server.invoke<{ id: number }[]>("list_story_days"))[0].id });
    await server.invoke("delete_story_day", { id: (await server.invoke<{ id: number }[]>("list_story_days"))[0].id });
    await showView(page, "Scenes");
    await showView(page, "Overview");
    await expect(page.getByText("No scenes yet.")).toBeVisible();
    await expect(exportButton(page)).toBeDisabled();
  });

  test("German texts and shorthand labels", async ({ page, server }) => {
    await openOverview(page, server, breakdown, "de");
    await expect(page.getByRole("heading", { name: "Projektübersicht" })).toBeVisible();
    await expect(dayHeaders(page).first()).toHaveText("Spieltag 1 — Arrival");
    await expect(page.getByRole("heading", { name: "Nicht zugeordnet" })).toBeVisible();
    await expect(scenesShown(page).nth(1)).toContainText("A/A");
    await expect(exportButton(page, "PDF exportieren")).toBeEnabled();
  });
});
