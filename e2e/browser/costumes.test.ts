import type { Page } from "@playwright/test";
import { assignmentsOf, costumesOf, openProduction, smallProduction } from "./cast-builders";
import { expect, test } from "./fixtures";

const sceneRow = (page: Page, sceneId: number) => page.locator(`[data-scene-id="${sceneId}"]`);

async function chooseCostume(page: Page, sceneId: number, name: string) {
  await sceneRow(page, sceneId).getByRole("combobox").click();
  await page.getByRole("option", { name, exact: true }).click();
}

/** Opens Anna's costumes from the costumes view, as the user does. */
async function openAnnasCostumes(page: Page, labels = { nav: "Costumes", name: "Anna Berg" }) {
  await page.getByRole("button", { name: labels.nav, exact: true }).click();
  await page.getByText(labels.name, { exact: true }).click();
}

test.describe("costumes view", () => {
  test("lists principals and extras and opens a character's wardrobe", async ({ page, server }) => {
    await smallProduction(server);
    await openProduction(page, server);
    await page.getByRole("button", { name: "Costumes", exact: true }).click();
    await expect(page.getByRole("heading", { name: "Costumes" })).toBeVisible();
    const rows = page.getByRole("listitem");
    await expect(rows).toHaveText([/#7\s*Anna Berg\s*\(Maria Stein\)/, /#12\s*Ben Ode/]);

    await page.getByRole("tab", { name: "Extras" }).click();
    await expect(rows).toHaveText([/Guests\s*×12/]);

    await page.getByRole("tab", { name: "Principals" }).click();
    await page.getByText("Anna Berg", { exact: true }).click();
    await expect(page.getByRole("heading", { name: "#7 · Anna Berg" })).toBeVisible();
    await expect(page.getByText("Maria Stein")).toBeVisible();
    await expect(page.getByRole("tab", { name: "Wardrobe" })).toHaveAttribute("aria-selected", "true");
    await expect(page.getByTestId("costume-row")).toHaveText([
      "Grey coatWool, knee lengthFrom stock",
      "Raincoat",
      "Wedding dress",
    ]);
    // Highlighted in the sidebar while a character's costumes are shown.
    await expect(page.getByRole("button", { name: "Costumes", exact: true })).toHaveAttribute("aria-current", "page");

    await page.getByRole("button", { name: "Back to Costumes" }).click();
    await expect(page.getByRole("heading", { name: "Costumes" })).toBeVisible();
    // The keyboard opens a character too.
    await rows.nth(1).focus();
    await page.keyboard.press("Enter");
    await expect(page.getByRole("heading", { name: "#12 · Ben Ode" })).toBeVisible();
  });

  test("adds and edits costumes; a blank name cannot be saved, blank fields are stored as none", async ({ page, server }) => {
    const { anna } = await smallProduction(server);
    await openProduction(page, server);
    await openAnnasCostumes(page);

    await page.getByRole("button", { name: "Add costume" }).click();
    const name = page.getByLabel("Name");
    await expect(name).toBeFocused();
    const save = page.getByRole("button", { name: "Save" });
    await name.fill("   ");
    await expect(save).toBeDisabled();
    await name.press("Enter");
    await expect(name).toBeVisible();

    await name.fill("  Leather jacket ");
    await page.getByLabel("Description").fill("   ");
    await page.getByLabel("Notes").fill(" Borrowed ");
    await name.press("Enter");
    await expect(page.getByTestId("costume-row").filter({ hasText: "Leather jacket" })).toHaveText("Leather jacketBorrowed");
    const stored = (await costumesOf(server, anna.id)).find((c) => c.name === "Leather jacket");
    expect(stored).toMatchObject({ description: null, notes: "Borrowed" });

    // Escape leaves the form without saving.
    await page.getByText("Raincoat", { exact: true }).click();
    await page.getByLabel("Name").fill("Trench coat");
    await page.getByLabel("Name").press("Escape");
    await expect(page.getByLabel("Name")).toHaveCount(0);
    expect((await costumesOf(server, anna.id)).map((c) => c.name)).toContain("Raincoat");

    // The pencil opens the form; saving changes the costume in place.
    const row = page.getByTestId("costume-row").filter({ hasText: "Raincoat" }).locator("xpath=../..");
    await row.hover();
    await row.getByRole("button", { name: "Edit" }).click();
    await page.getByLabel("Description").fill("Yellow");
    await page.getByRole("button", { name: "Save" }).click();
    await expect(page.getByTestId("costume-row").filter({ hasText: "Raincoat" })).toHaveText("RaincoatYellow");
    expect((await costumesOf(server, anna.id)).find((c) => c.name === "Raincoat")?.description).toBe("Yellow");
  });

  test("deleting asks how many scenes lose the costume, and removes it from them", async ({ page, server }) => {
    const { anna, costumes, scenes } = await smallProduction(server);
    await openProduction(page, server);
    await openAnnasCostumes(page);

    const deleteButton = async (costume: string) => {
      const row = page.getByTestId("costume-row").filter({ hasText: costume }).locator("xpath=../..");
      await row.hover();
      await row.getByRole("button", { name: "Delete" }).click();
    };
    const dialog = page.getByRole("alertdialog");
    for (const [costume, body] of [
      ["Grey coat", 'This will permanently delete "Grey coat" and remove it from 2 scenes.'],
      ["Wedding dress", 'This will permanently delete "Wedding dress" and remove it from 1 scene.'],
      ["Raincoat", 'This will permanently delete "Raincoat".'],
    ] as const) {
      await deleteButton(costume);
      await expect(dialog.getByRole("heading")).toHaveText("Delete costume");
      await expect(dialog).toContainText(body);
      await dialog.getByRole("button", { name: "Cancel" }).click();
      await expect(dialog).toHaveCount(0);
    }
    expect(await costumesOf(server, anna.id)).toHaveLength(3);

    await deleteButton("Grey coat");
    await dialog.getByRole("button", { name: "Delete" }).click();
    await expect(page.getByTestId("costume-row").filter({ hasText: "Grey coat" })).toHaveCount(0);
    expect((await costumesOf(server, anna.id)).map((c) => c.id)).not.toContain(costumes.coat.id);
    const left = await assignmentsOf(server, anna.id);
    expect([left.has(scenes.s1.id), left.has(scenes.s2.id), left.get(scenes.s3.id)?.costume_id]).toEqual([
      false,
      false,
      costumes.dress.id,
    ]);
  });

  test("the scenes tab chooses costumes, writes their notes and decides the costume sheet", async ({ page, server }) => {
    const { anna, costumes, scenes } = await smallProduction(server);
    await openProduction(page, server);
    await openAnnasCostumes(page);
    await page.getByRole("tab", { name: "Scenes" }).click();

    await expect(page.getByTestId("scene-number")).toHaveText(["E1 - 1", "E1 - 2", "E2 - 14", "20"]);
    await expect(page.getByTestId("assignments-body")).toContainText("Day 1 — Arrival");

    // A scene without a costume: no checkbox, a disabled notes cell.
    const flashback = sceneRow(page, scenes.s4.id);
    await expect(flashback.getByRole("checkbox")).toHaveCount(0);
    await expect(flashback.getByLabel("Notes")).toBeDisabled();

    await chooseCostume(page, scenes.s4.id, "Raincoat");
    await expect(flashback.getByRole("combobox")).toHaveText("Raincoat");
    await expect(flashback.getByRole("checkbox")).toBeChecked();
    expect((await assignmentsOf(server, anna.id)).get(scenes.s4.id)).toMatchObject({
      costume_id: costumes.spare.id,
      notes: null,
      show_in_costume_sheet: true,
    });

    const notes = flashback.getByLabel("Notes");
    await notes.fill("  Soaked through  ");
    await notes.blur();
    await expect.poll(async () => (await assignmentsOf(server, anna.id)).get(scenes.s4.id)?.notes).toBe("Soaked through");
    await notes.fill("   ");
    await notes.blur();
    await expect.poll(async () => (await assignmentsOf(server, anna.id)).get(scenes.s4.id)?.notes).toBeNull();

    // The box shows the stored state, so it changes once the write has been read back.
    await flashback.getByRole("checkbox").click();
    await expect.poll(async () => (await assignmentsOf(server, anna.id)).get(scenes.s4.id)?.show_in_costume_sheet).toBe(false);
    await expect(flashback.getByRole("checkbox")).not.toBeChecked();

    // Taking the costume away and giving it back shows the notes of the new choice: none.
    const ferry = sceneRow(page, scenes.s1.id);
    await expect(ferry.getByLabel("Notes")).toHaveValue("Collar up");
    await chooseCostume(page, scenes.s1.id, "— None —");
    await expect(ferry.getByLabel("Notes")).toHaveValue("");
    await expect(ferry.getByLabel("Notes")).toBeDisabled();
    expect((await assignmentsOf(server, anna.id)).has(scenes.s1.id)).toBe(false);
    await chooseCostume(page, scenes.s1.id, "Grey coat");
    await expect(ferry.getByLabel("Notes")).toBeEnabled();
    await expect(ferry.getByLabel("Notes")).toHaveValue("");
  });

  test("a character without costumes sees the hint and disabled selects", async ({ page, server }) => {
    await smallProduction(server);
    await openProduction(page, server);
    await page.getByRole("button", { name: "Costumes", exact: true }).click();
    await page.getByText("Ben Ode", { exact: true }).click();
    await expect(page.getByText("No costumes yet.")).toBeVisible();
    await page.getByRole("tab", { name: "Scenes" }).click();
    await expect(page.getByText("Add costumes in the Wardrobe tab first.")).toBeVisible();
    await expect(page.getByRole("combobox")).toBeDisabled();
  });

  test("failed writes show their error; failed notes are sent again at the next blur", async ({ page, server }) => {
    const { anna, costumes, scenes } = await smallProduction(server);
    await openProduction(page, server);
    await openAnnasCostumes(page);
    await page.getByRole("tab", { name: "Scenes" }).click();

    const failing = new Set(["update_costume_assignment", "set_scene_character_costume"]);
    await page.route(/\/invoke\/(update_costume_assignment|set_scene_character_costume)$/, (route) => {
      const command = route.request().url().split("/").pop()!;
      if (!failing.has(command)) return route.continue();
      return route.fulfill({ status: 400, contentType: "application/json", body: JSON.stringify("Database error: disk I/O error") });
    });

    const alert = page.getByRole("alert");
    const notes = sceneRow(page, scenes.s2.id).getByLabel("Notes");
    await notes.fill("Buttons open");
    await notes.blur();
    await expect(alert).toHaveText("Save failed: Database error: disk I/O error");
    await expect(notes).toHaveValue("Buttons open");
    expect((await assignmentsOf(server, anna.id)).get(scenes.s2.id)?.notes).toBeNull();

    await chooseCostume(page, scenes.s2.id, "Raincoat");
    await expect(alert).toHaveText("Save failed: Database error: disk I/O error");
    await expect(sceneRow(page, scenes.s2.id).getByRole("combobox")).toHaveText("Grey coat");
    expect((await assignmentsOf(server, anna.id)).get(scenes.s2.id)?.costume_id).toBe(costumes.coat.id);

    // The backend is back: the unchanged text is sent at the next blur, which clears the error.
    failing.clear();
    await notes.focus();
    await notes.blur();
    await expect.poll(async () => (await assignmentsOf(server, anna.id)).get(scenes.s2.id)?.notes).toBe("Buttons open");
    await expect(alert).toHaveCount(0);
  });

  test("speaks German", async ({ page, server }) => {
    await smallProduction(server);
    await openProduction(page, server, { language: "de" });
    await openAnnasCostumes(page, { nav: "Kostüme", name: "Anna Berg" });
    await expect(page.getByRole("button", { name: "Zurück zu den Kostümen" })).toBeVisible();
    await expect(page.getByRole("tab", { name: "Garderobe" })).toHaveAttribute("aria-selected", "true");
    await expect(page.getByRole("button", { name: "Kostüm hinzufügen" })).toBeVisible();

    const row = page.getByTestId("costume-row").filter({ hasText: "Grey coat" }).locator("xpath=../..");
    await row.hover();
    await row.getByRole("button", { name: "Löschen" }).click();
    const dialog = page.getByRole("alertdialog");
    await expect(dialog).toContainText('Dadurch wird "Grey coat" dauerhaft gelöscht und aus 2 Szenen entfernt.');
    await dialog.getByRole("button", { name: "Abbrechen" }).click();

    await page.getByRole("tab", { name: "Szenen" }).click();
    await expect(page.getByText("Spieltag 1")).toBeVisible();
    await expect(page.getByText("Nicht zugeordnet")).toBeVisible();
    await expect(page.getByText("Im Kostümbogen zeigen").first()).toBeVisible();
    await expect(page.getByText("— Kein Kostüm —")).toBeVisible();
  });
});
