import fs from "node:fs/promises";
import { expect, test } from "./fixtures";
import { closeProject, createProject, recentCard, recentCards, sidebarTitle } from "./helpers";

test.describe("start screen", () => {
  test("a new project takes its title from the chosen file name and is listed after closing", async ({
    app,
    server,
    dialogs,
  }) => {
    await expect(app.getByText("Recent Projects")).toHaveCount(0);

    await createProject(app, dialogs, server.project("Budget.DB"));
    expect(dialogs.seen).toMatchObject([{ type: "prompt", message: "Create New Project", defaultValue: "" }]);
    await expect(sidebarTitle(app)).toHaveText("Budget");
    await fs.access(server.project("Budget.DB"));

    await closeProject(app);
    await expect(app.getByText("Recent Projects")).toBeVisible();
    await expect(recentCards(app)).toHaveCount(1);
    await expect(recentCard(app, "Budget")).toContainText(server.project("Budget.DB"));
  });

  test("a recent project opens with a click, the most recent first", async ({ app, server, dialogs }) => {
    await createProject(app, dialogs, server.project("pilot.db"));
    await closeProject(app);
    await createProject(app, dialogs, server.project("finale.db"));
    await closeProject(app);
    await expect(recentCards(app).first()).toContainText("finale");

    await recentCard(app, "pilot").getByRole("button").first().click();
    await expect(sidebarTitle(app)).toHaveText("pilot");
    await closeProject(app);
    await expect(recentCards(app).first()).toContainText("pilot");
  });

  test("Open… opens the file the open dialog returns", async ({ app, server, dialogs }) => {
    await server.invoke("create_project", { path: server.project("outside.db"), title: "Made Elsewhere" });
    await server.invoke("close_project");

    dialogs.answerPrompt(server.project("outside.db"));
    await app.getByRole("button", { name: "Open…" }).click();
    await expect(sidebarTitle(app)).toHaveText("Made Elsewhere");
    expect(dialogs.seen.at(-1)).toMatchObject({ type: "prompt", message: "Open Project" });
  });

  test("a failed open shows the backend's message; a cancelled dialog clears it and changes nothing", async ({
    app,
    server,
    dialogs,
  }) => {
    const missing = server.project("nowhere.db");
    dialogs.answerPrompt(missing);
    await app.getByRole("button", { name: "Open…" }).click();
    await expect(app.getByRole("alert")).toHaveText(`Failed to open project: File not found: ${missing}`);

    dialogs.answerPrompt(null);
    await app.getByRole("button", { name: "New Project" }).click();
    await expect(app.getByRole("alert")).toHaveCount(0);
    await expect(app.getByRole("heading", { name: "Costume Quillory" })).toBeVisible();
    expect(await server.readSettings()).toBeNull();
  });

  test("a failed create shows its error line", async ({ app, server, dialogs }) => {
    // A folder where the file should go cannot be replaced by a project file.
    await fs.mkdir(server.project("taken.db"));
    dialogs.answerPrompt(server.project("taken.db"));
    await app.getByRole("button", { name: "New Project" }).click();
    await expect(app.getByRole("alert")).toContainText("Failed to create project: ");
    await expect(app.getByRole("button", { name: "Close Project" })).toHaveCount(0);
  });

  test("a recent project whose file is gone shows the error and leaves the list", async ({ app, server, dialogs }) => {
    await createProject(app, dialogs, server.project("kept.db"));
    await closeProject(app);
    await createProject(app, dialogs, server.project("lost.db"));
    await closeProject(app);
    await fs.rm(server.project("lost.db"));

    await recentCard(app, "lost").getByRole("button").first().click();
    await expect(app.getByRole("alert")).toHaveText(
      `Failed to open project: File not found: ${server.project("lost.db")}`,
    );
    await expect(recentCard(app, "lost")).toHaveCount(0);
    await expect(recentCards(app)).toHaveCount(1);
    const settings = await server.readSettings();
    expect(settings?.recent_projects.map((p) => p.title)).toEqual(["kept"]);
  });

  test("duplicate offers '<title> (Copy).db' beside the original and lists the copy without opening it", async ({
    app,
    server,
    dialogs,
  }) => {
    await createProject(app, dialogs, server.project("pilot.db"));
    await closeProject(app);

    const card = recentCard(app, "pilot");
    await card.hover();
    dialogs.answerPrompt(server.project("Pilot v2.db"));
    await card.getByRole("button", { name: "Duplicate…" }).click();
    expect(dialogs.seen.at(-1)).toMatchObject({
      type: "prompt",
      message: "Duplicate Project",
      defaultValue: server.project("pilot (Copy).db"),
    });

    await expect(recentCards(app)).toHaveCount(2);
    await expect(recentCards(app).first()).toContainText("Pilot v2");
    await expect(app.getByRole("button", { name: "Close Project" })).toHaveCount(0);
    await fs.access(server.project("Pilot v2.db"));
    expect((await server.readSettings())?.last_opened_path).toBe(server.project("Pilot v2.db"));
  });

  test("rename moves the file, keeps the card's place and is refused for the same title", async ({
    app,
    server,
    dialogs,
  }) => {
    await createProject(app, dialogs, server.project("draft.db"));
    await closeProject(app);

    await recentCard(app, "draft").hover();
    await recentCard(app, "draft").getByRole("button", { name: "Rename…" }).click();
    const dialog = app.getByRole("dialog", { name: "Rename Project" });
    const input = dialog.getByRole("textbox");
    const rename = dialog.getByRole("button", { name: "Rename" });
    await expect(input).toBeFocused();
    await expect(input).toHaveValue("draft");
    await expect(rename).toBeDisabled();
    await input.fill("  draft  ");
    await expect(rename).toBeDisabled();
    await input.fill("   ");
    await expect(rename).toBeDisabled();

    await input.fill("Shooting Script: Final?");
    await input.press("Enter");
    await expect(dialog).toHaveCount(0);
    await expect(recentCard(app, "Shooting Script: Final?")).toContainText(
      server.project("Shooting Script_ Final_.db"),
    );
    await fs.access(server.project("Shooting Script_ Final_.db"));
    await expect(fs.access(server.project("draft.db"))).rejects.toThrow();
  });

  test("a failed rename keeps the dialog open with its message; Cancel leaves everything as it was", async ({
    app,
    server,
    dialogs,
  }) => {
    await createProject(app, dialogs, server.project("a.db"));
    await closeProject(app);
    await createProject(app, dialogs, server.project("b.db"));
    await closeProject(app);

    await recentCard(app, "b").hover();
    await recentCard(app, "b").getByRole("button", { name: "Rename…" }).click();
    const dialog = app.getByRole("dialog", { name: "Rename Project" });
    await dialog.getByRole("textbox").fill("a");
    await dialog.getByRole("button", { name: "Rename" }).click();
    await expect(dialog).toContainText("Could not rename project: A project named 'a' already exists in that folder");
    await expect(dialog.getByRole("textbox")).toHaveValue("a");

    // typing clears the message
    await dialog.getByRole("textbox").fill("ab");
    await expect(dialog.getByText(/Could not rename/)).toHaveCount(0);

    await dialog.getByRole("button", { name: "Cancel" }).click();
    await expect(dialog).toHaveCount(0);
    await expect(recentCard(app, "b")).toHaveCount(1);
  });

  test("the card's buttons do not open the project", async ({ app, server, dialogs }) => {
    await createProject(app, dialogs, server.project("pilot.db"));
    await closeProject(app);
    const card = recentCard(app, "pilot");
    await card.hover();
    dialogs.answerPrompt(null);
    await card.getByRole("button", { name: "Duplicate…" }).click();
    await card.getByRole("button", { name: "Rename…" }).click();
    await app.keyboard.press("Escape");
    await expect(app.getByRole("dialog")).toHaveCount(0);
    await expect(app.getByRole("button", { name: "Close Project" })).toHaveCount(0);
    await expect(recentCards(app)).toHaveCount(1);
  });
});
