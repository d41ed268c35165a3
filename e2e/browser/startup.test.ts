import fs from "node:fs/promises";
import { expect, openApp, test } from "./fixtures";
import { createProject, recentCard, sidebarTitle } from "./helpers";
import { openProduction, showView } from "./scene-builders";

test.describe("start-up", () => {
  test("a reload lands back in the last project, at the scenes view", async ({ app, server, dialogs }) => {
    await createProject(app, dialogs, server.project("pilot.db"));
    await app.getByRole("button", { name: "Settings" }).click();
    await expect(app.getByRole("heading", { name: "Settings" })).toBeVisible();

    await openApp(app, server);
    await expect(sidebarTitle(app)).toHaveText("pilot");
    await expect(app.getByRole("button", { name: "Scenes" })).toHaveAttribute("aria-current", "page");
  });

  test("the token leaves the address bar, and a reload still reaches the backend", async ({ app, server, dialogs }) => {
    await expect(app).not.toHaveURL(/token/);
    await createProject(app, dialogs, server.project("pilot.db"));

    await app.reload();
    await expect(sidebarTitle(app)).toHaveText("pilot");
    await expect(app).not.toHaveURL(/token/);
  });

  test("a last project that was moved away falls back to the start screen without a message", async ({
    app,
    server,
    dialogs,
  }) => {
    await createProject(app, dialogs, server.project("pilot.db"));
    await fs.rename(server.project("pilot.db"), server.project("moved.db"));

    await openApp(app, server);
    await expect(app.getByRole("heading", { name: "Costume Quillory" })).toBeVisible();
    await expect(app.getByRole("alert")).toHaveCount(0);
    await expect(recentCard(app, "pilot")).toHaveCount(1);
    const settings = await server.readSettings();
    expect(settings?.last_opened_path).toBeNull();
    expect(settings?.recent_projects.map((p) => p.path)).toEqual([server.project("pilot.db")]);
  });

  test("after a duplicate the next start opens the copy", async ({ app, server, dialogs }) => {
    await createProject(app, dialogs, server.project("pilot.db"));
    await app.getByRole("button", { name: "Close Project" }).click();
    await recentCard(app, "pilot").hover();
    dialogs.answerPrompt(server.project("copy.db"));
    await recentCard(app, "pilot").getByRole("button", { name: "Duplicate…" }).click();
    await expect(recentCard(app, "copy")).toHaveCount(1);

    await openApp(app, server);
    await expect(sidebarTitle(app)).toHaveText("copy");
  });

  test("a settings file that cannot be read shows its error instead of a blank window", async ({
    page,
    server,
  }) => {
    await server.writeSettings("{ not json");
    await openApp(page, server);
    await expect(page.getByRole("alert")).toContainText(
      "The application settings could not be read: Failed to parse settings: ",
    );
  });

  test("the stored zoom is applied at start, and the project view still fits the window", async ({
    page,
    server,
    dialogs,
  }) => {
    await server.writeSettings({ ui_zoom: 1.5 });
    await openApp(page, server);
    await expect(page.getByRole("heading", { name: "Costume Quillory" })).toBeVisible();
    await expect.poll(() => page.evaluate(() => document.documentElement.style.zoom)).toBe("1.5");

    await createProject(page, dialogs, server.project("pilot.db"));
    await expect(page.getByRole("button", { name: "Close Project" })).toBeInViewport({ ratio: 1 });
    expect(await page.evaluate(() => document.documentElement.scrollHeight)).toBe(page.viewportSize()!.height);
  });
});

// The loopback front goes away under an open page: a crash, or a start with a new token. The page
// says so and what to do, and keeps what it holds; the new address the front printed works again.
for (const how of ["stopped", "started again"] as const) {
  test(`when the server has ${how}, the page says the connection was lost and keeps what was typed`, async ({
    page,
    server,
  }) => {
    await openProduction(page, server, { storyDays: [{ day_number: 1 }, { day_number: 2 }] });
    await showView(page, "Story Days");
    await page.getByRole("button", { name: "Day 2", exact: true }).click();
    const form = page.getByTestId("story-day-form");
    await form.getByLabel("Title").fill("Market day");
    const newAddress = how === "stopped" ? (await server.stop(), null) : await server.restart();

    await form.getByRole("button", { name: "Save" }).click();
    const notice = page.getByTestId("connection-lost");
    await expect(notice).toContainText("The connection to Quillory was lost.");
    await expect(notice).toContainText("open the new address it printed");
    await expect(form.getByLabel("Title")).toHaveValue("Market day");
    // The page goes on showing what it holds, and the notice stays over every screen.
    await showView(page, "Overview");
    await expect(page.getByTestId("overview-day")).toHaveText(["Day 1", "Day 2"]);
    await expect(notice).toBeVisible();

    const address = newAddress ?? (await server.restart());
    await page.goto(address);
    await showView(page, "Story Days");
    await expect(page.getByRole("button", { name: "Day 2", exact: true })).toBeVisible();
    await expect(notice).toHaveCount(0);
  });
}
