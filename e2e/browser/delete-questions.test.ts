// Every delete question of the lists and forms behaves alike: a deletion that fails keeps the
// question open with the reason and the record it names; trying again deletes and closes it.
import type { Locator, Page } from "@playwright/test";
import { expect, type Server, test } from "./fixtures";
import { openProduction, type ProductionSpec, showView } from "./scene-builders";

const production: ProductionSpec = {
  storyDays: [{ day_number: 4, title: "Storm" }],
  locations: [{ name: "Studio", details: ["Kitchen"] }],
  characters: [{ character_name: "Anna" }],
  scenes: [{ scene_number: "12", day: 4, location: "Studio", detail: "Kitchen", characters: ["Anna"] }],
};

interface Question {
  name: string;
  command: string;
  /** Opens the screen and presses the record's delete button. */
  ask(page: Page): Promise<void>;
  /** What the question says of the record. */
  says: string;
  /** How many of that kind the backend holds. */
  count(server: Server): Promise<number>;
}

/** How many records a list command returns. */
const listed = (command: string) => async (server: Server) => (await server.invoke<unknown[]>(command)).length;

const hoverThenClick = async (row: Locator, button: string) => {
  await row.hover();
  await row.getByRole("button", { name: button }).click();
};

const questions: Question[] = [
  {
    name: "a scene of the list",
    command: "delete_scene",
    ask: async (page) => {
      await page.getByRole("tab", { name: "Scenes", exact: true }).click();
      await hoverThenClick(page.getByTestId("scene-list").locator(".group").first(), "Delete scene");
    },
    says: 'scene "12"',
    count: listed("list_scenes"),
  },
  {
    name: "a story day",
    command: "delete_story_day",
    ask: async (page) => {
      await showView(page, "Story Days");
      await page.getByRole("button", { name: "Delete story day" }).click();
    },
    says: "Day 4",
    count: listed("list_story_days"),
  },
  {
    name: "a location",
    command: "delete_location",
    ask: async (page) => {
      await showView(page, "Locations");
      await page.getByRole("button", { name: "Delete location" }).click();
    },
    says: "12",
    count: listed("list_locations"),
  },
  {
    name: "a location detail",
    command: "delete_location_detail",
    ask: async (page) => {
      await showView(page, "Locations");
      await hoverThenClick(page.getByRole("region", { name: "Studio", exact: true }), "Remove detail");
    },
    says: "12",
    count: listed("list_all_location_details"),
  },
  {
    name: "a costume",
    command: "delete_costume",
    ask: async (page) => {
      await showView(page, "Costumes");
      await page.getByText("Anna", { exact: true }).click();
      await hoverThenClick(page.getByTestId("costume-row").locator("xpath=../.."), "Delete");
    },
    says: '"Grey coat"',
    count: async (server) => {
      const [anna] = await server.invoke<{ id: number }[]>("list_principals");
      return anna ? (await server.invoke<unknown[]>("list_character_costumes", { characterId: anna.id })).length : 0;
    },
  },
  {
    name: "a character of the list",
    command: "delete_character",
    ask: async (page) => {
      await showView(page, "Characters");
      await page.getByRole("tab", { name: "Characters", exact: true }).click();
      await page.getByRole("button", { name: "Delete" }).click({ force: true });
    },
    says: '"Anna"',
    count: listed("list_principals"),
  },
];

test.describe("delete questions", () => {
  for (const question of questions) {
    test(`${question.name}: a failed deletion keeps the question open with the reason`, async ({ page, server }) => {
      const { characters } = await openProduction(page, server, production);
      await server.invoke("upsert_costume", { input: { character_id: characters[0].id, name: "Grey coat" } });
      let fail = true;
      await page.route(`**/invoke/${question.command}`, (route) =>
        fail
          ? route.fulfill({ status: 400, contentType: "application/json", body: JSON.stringify("Database error: database is locked") })
          : route.continue(),
      );
      await question.ask(page);
      const dialog = page.getByRole("alertdialog");
      await expect(dialog).toContainText(question.says);
      await dialog.getByRole("button", { name: "Delete" }).click();
      await expect(dialog.getByRole("alert")).toHaveText("Save failed: Database error: database is locked");
      await expect(dialog).toContainText(question.says);
      expect(await question.count(server)).toBe(1);

      fail = false;
      await dialog.getByRole("button", { name: "Delete" }).click();
      await expect(dialog).toHaveCount(0);
      await expect.poll(() => question.count(server)).toBe(0);
    });
  }
});
