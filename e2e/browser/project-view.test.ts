import fs from "node:fs/promises";
import { expect, openApp, test } from "./fixtures";
import { closeProject, createProject, recentCard, sidebarTitle } from "./helpers";

const views = [
  ["Scenes", "scenes"],
  ["Story Days", "story-days"],
  ["Characters", "characters"],
  ["Costumes", "costumes"],
  ["Locations", "locations"],
  ["Overview", "overview"],
] as const;

test.describe("project view", () => {
  test("the sidebar switches views and highlights the active one", async ({ app, server, dialogs }) => {
    await createProject(app, dialogs, server.project("pilot.db"));
    const nav = (name: string) => app.getByRole("button", { name, exact: true });

    for (const [name, view] of views) {
      await nav(name).click();
      await expect(nav(name)).toHaveAttribute("aria-current", "page");
      await expect(app.locator(`[data-view="${view}"]`)).toHaveCount(1);
      await expect(app.locator("[aria-current=page]")).toHaveCount(1);
    }
    await nav("Settings").click();
    await expect(app.getByRole("heading", { name: "Settings" })).toBeVisible();
    await expect(app.locator("[aria-current=page]")).toHaveText("Settings");
  });

  test("collapsing shows icons with their texts as tooltips", async ({ app, server, dialogs }) => {
    await createProject(app, dialogs, server.project("pilot.db"));
    const sidebar = app.locator("aside");
    const expandedWidth = (await sidebar.boundingBox())!.width;

    await app.getByRole("button", { name: "Collapse sidebar" }).click();
    await expect.poll(async () => (await sidebar.boundingBox())!.width).toBe(56);
    expect(expandedWidth).toBeGreaterThan(120);
    await expect(app.getByRole("button", { name: "Story Days" })).toHaveAttribute("title", "Story Days");
    await expect(app.getByRole("button", { name: "Close Project" })).toHaveAttribute("title", "Close Project");
    await expect(sidebarTitle(app)).toBeHidden();

    await app.getByRole("button", { name: "Expand sidebar" }).click();
    await expect.poll(async () => (await sidebar.boundingBox())!.width).toBe(expandedWidth);
    await expect(app.getByRole("button", { name: "Story Days" })).not.toHaveAttribute("title");
  });

  test("closing and reopening starts again at the scenes view", async ({ app, server, dialogs }) => {
    await createProject(app, dialogs, server.project("pilot.db"));
    await app.getByRole("button", { name: "Locations" }).click();
    await closeProject(app);
    await recentCard(app, "pilot").getByRole("button").first().click();
    await expect(app.getByRole("button", { name: "Scenes" })).toHaveAttribute("aria-current", "page");
  });
});

test.describe("settings screen", () => {
  test("renaming the open project follows the file in the sidebar, the recent list and the next start", async ({
    app,
    server,
    dialogs,
  }) => {
    await createProject(app, dialogs, server.project("pilot.db"));
    await app.getByRole("button", { name: "Settings" }).click();
    const name = app.getByLabel("Project name");
    const rename = app.getByRole("button", { name: "Rename", exact: true });
    await expect(name).toHaveValue("pilot");
    await expect(rename).toBeDisabled();
    await name.fill(" pilot ");
    await expect(rename).toBeDisabled();

    await name.fill("Pilot Episode");
    await rename.click();
    await expect(sidebarTitle(app)).toHaveText("Pilot Episode");
    await expect(rename).toBeDisabled();
    await fs.access(server.project("Pilot Episode.db"));
    expect((await server.readSettings())?.last_opened_path).toBe(server.project("Pilot Episode.db"));

    // the project path followed the file: a second rename works on the moved file
    await name.fill("Pilot Ep. 1");
    await name.press("Enter");
    await expect(sidebarTitle(app)).toHaveText("Pilot Ep. 1");

    await openApp(app, server);
    await expect(sidebarTitle(app)).toHaveText("Pilot Ep. 1");
    await closeProject(app);
    await expect(recentCard(app, "Pilot Ep. 1")).toContainText(server.project("Pilot Ep. 1.db"));
  });

  test("a failed rename shows its message and keeps the title", async ({ app, server, dialogs }) => {
    await createProject(app, dialogs, server.project("other.db"));
    await closeProject(app);
    await createProject(app, dialogs, server.project("pilot.db"));
    await app.getByRole("button", { name: "Settings" }).click();
    await app.getByLabel("Project name").fill("other");
    await app.getByRole("button", { name: "Rename", exact: true }).click();
    await expect(app.getByText("Could not rename project: A project named 'other' already exists in that folder")).toBeVisible();
    await expect(sidebarTitle(app)).toHaveText("pilot");

    // Escape gives up the name typed and its message, as in every form
    await app.getByLabel("Project name").press("Escape");
    await expect(app.getByLabel("Project name")).toHaveValue("pilot");
    await expect(app.getByRole("alert")).toHaveCount(0);
    await expect(app.getByRole("button", { name: "Rename", exact: true })).toBeDisabled();
  });

  test("print content and the split columns choice are stored in the project", async ({ app, server, dialogs }) => {
    await createProject(app, dialogs, server.project("pilot.db"));
    await app.getByRole("button", { name: "Settings" }).click();
    const continuity = app.getByRole("group", { name: "Continuity List print content" });
    const sheet = app.getByRole("group", { name: "Costume Sheet print content" });
    await expect(continuity.getByRole("button", { name: "Both" })).toHaveAttribute("aria-pressed", "true");

    await continuity.getByRole("button", { name: "Actor notes" }).click();
    await sheet.getByRole("button", { name: "Costumes" }).click();
    const split = app.getByRole("checkbox", { name: "Split principals and extras into separate columns" });
    await expect(split).toBeChecked();
    // the box follows the stored choice, which arrives a moment after the click
    await split.click();
    await expect(split).not.toBeChecked();

    await expect
      .poll(() => server.invoke("get_project_settings"))
      .toMatchObject({
        continuity_print_mode: "notes",
        costume_sheet_print_mode: "costume",
        split_character_columns: false,
      });

    await openApp(app, server);
    await app.getByRole("button", { name: "Settings" }).click();
    await expect(continuity.getByRole("button", { name: "Actor notes" })).toHaveAttribute("aria-pressed", "true");
    await expect(continuity.getByRole("button", { name: "Both" })).toHaveAttribute("aria-pressed", "false");
    await expect(sheet.getByRole("button", { name: "Costumes" })).toHaveAttribute("aria-pressed", "true");
    await expect(split).not.toBeChecked();
  });

  test("theme and language choices survive a reload", async ({ app, server, dialogs }) => {
    await createProject(app, dialogs, server.project("pilot.db"));
    await app.getByRole("button", { name: "Settings" }).click();
    await app.getByRole("group", { name: "Theme" }).getByRole("button", { name: "Dark" }).click();
    await expect(app.locator("html")).toHaveClass("dark");
    await app.getByRole("group", { name: "Language" }).getByRole("button", { name: "Deutsch" }).click();
    await expect(app.getByRole("heading", { name: "Einstellungen" })).toBeVisible();

    await openApp(app, server);
    await expect(app.locator("html")).toHaveClass("dark");
    await expect(app.getByRole("button", { name: "Projekt schließen" })).toBeVisible();
    await app.getByRole("button", { name: "Einstellungen" }).click();
    await expect(app.getByRole("group", { name: "Farbschema" }).getByRole("button", { name: "Dunkel" })).toHaveAttribute(
      "aria-pressed",
      "true",
    );
    await expect(app.getByRole("group", { name: "Sprache" }).getByRole("button", { name: "Deutsch" })).toHaveAttribute(
      "aria-pressed",
      "true",
    );

    await app.getByRole("group", { name: "Farbschema" }).getByRole("button", { name: "Hell" }).click();
    await expect(app.locator("html")).toHaveClass("light");
    expect(await app.evaluate(() => [localStorage.getItem("theme"), localStorage.getItem("language")])).toEqual([
      "light",
      "de",
    ]);
  });
});
