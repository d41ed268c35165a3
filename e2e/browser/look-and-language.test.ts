import { expect, openApp, test } from "./fixtures";

test.describe("look", () => {
  test("the page loads its stylesheet and the Geist font", async ({ app }) => {
    const look = await app.evaluate(async () => {
      await document.fonts.ready;
      const body = getComputedStyle(document.body);
      return {
        family: body.fontFamily,
        background: body.backgroundColor,
        sheets: document.styleSheets.length,
        loaded: [...document.fonts].filter((f) => f.status === "loaded").map((f) => f.family),
      };
    });
    expect(look.sheets).toBeGreaterThan(0);
    expect(look.family).toContain("Geist Variable");
    expect(look.loaded).toContain("Geist Variable");
  });

  test("the theme follows the stored choice from the first screen on", async ({ page, server }) => {
    await openApp(page, server);
    await page.evaluate(() => localStorage.setItem("theme", "dark"));
    await openApp(page, server);
    await expect(page.locator("html")).toHaveClass("dark");
    const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    expect(background).not.toBe("rgb(255, 255, 255)");
  });
});

test.describe("language", () => {
  test("the start screen's toggle switches every text at once and is remembered", async ({ app, server }) => {
    const toggle = app.getByRole("radiogroup", { name: "Language" });
    await expect(toggle.getByRole("radio", { name: "English" })).toHaveAttribute("aria-checked", "true");
    await toggle.getByRole("radio", { name: "Deutsch" }).click();

    await expect(app.getByRole("heading", { name: "Kostüm-Quillory" })).toBeVisible();
    await expect(app.getByText("Ein bestehendes Projekt öffnen oder ein neues erstellen.")).toBeVisible();
    await expect(app.getByRole("button", { name: "Öffnen…" })).toBeVisible();
    await expect(app.getByRole("button", { name: "Neues Projekt" })).toBeVisible();
    await expect(app.getByRole("radiogroup", { name: "Sprache" })).toBeVisible();

    await openApp(app, server);
    await expect(app.getByRole("heading", { name: "Kostüm-Quillory" })).toBeVisible();
    await expect(app.getByRole("radio", { name: "Deutsch" })).toHaveAttribute("aria-checked", "true");
  });

  test("German leaves no English text on the start screen, the sidebar or the settings", async ({
    app,
    server,
    dialogs,
  }) => {
    await app.getByRole("radio", { name: "Deutsch" }).click();
    dialogs.answerPrompt(server.project("pilot.db"));
    await app.getByRole("button", { name: "Neues Projekt" }).click();
    expect(dialogs.seen.at(-1)?.message).toBe("Neues Projekt erstellen");
    await app.getByRole("button", { name: /^Leeres Projekt/ }).click();

    for (const text of ["Szenen", "Spieltage", "Figuren", "Kostüme", "Motive", "Übersicht", "Einstellungen", "Projekt schließen"]) {
      await expect(app.getByRole("button", { name: text, exact: true })).toBeVisible();
    }
    await app.getByRole("button", { name: "Einstellungen" }).click();
    const settings = (await app.locator("main").textContent()) ?? "";
    for (const english of ["Settings", "Project name", "Appearance", "Theme", "Light", "Interface Zoom", "Both", "Costume Sheet"]) {
      expect(settings).not.toContain(english);
    }
    for (const german of ["Projektname", "Darstellung", "Oberflächen-Zoom", "Szenentabelle", "Beides", "Druckinhalt des Kostümbogens"]) {
      expect(settings).toContain(german);
    }
    // the language names stay as they are in both languages
    expect(settings).toContain("English");
    expect(settings).toContain("Deutsch");

    await app.getByRole("button", { name: "Projekt schließen" }).click();
    await expect(app.getByText("Letzte Projekte")).toBeVisible();
  });
});
