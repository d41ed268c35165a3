// A scene added in the scene list is in the file whole or not at all: nothing
// is stored while its form is open, and its first save stores its fields and
// characters in one command. Wherever a second write would fill a scene
// stored empty (update_scene), the request is held, so a blank scene left by
// such a pair shows however fast the machine is.

import type { Page, Route } from "@playwright/test";
import { expect, type Server, test } from "./fixtures";
import { listScenes, openProduction, type ProductionSpec, sceneCharacterNames } from "./scene-builders";

const breakdown: ProductionSpec = {
  characters: [{ character_name: "Anna", actor_name: "Jo Beck" }, { character_name: "Ben" }],
  scenes: [
    { scene_number: "1", title: "Opening" },
    { scene_number: "2", title: "Night ride" },
  ],
};

const sceneList = (page: Page) => page.getByTestId("scene-list");
const editForm = (page: Page) => page.getByTestId("scene-edit-form");
const addButton = (page: Page) => page.getByRole("button", { name: "Scene", exact: true });

async function openList(page: Page) {
  await page.getByRole("tab", { name: "Scenes", exact: true }).click();
  await expect(page.getByRole("tab", { name: "Scenes", exact: true })).toHaveAttribute("aria-selected", "true");
}

/** Holds every update_scene request: a scene that needs one to get its fields stays blank. */
async function holdUpdates(page: Page) {
  const held: Route[] = [];
  await page.route("**/invoke/update_scene", (route) => void held.push(route));
  return () => Promise.all(held.map((route) => route.abort("failed").catch(() => undefined)));
}

const numbersAndTitles = async (server: Server) =>
  (await listScenes(server)).map((scene) => ({ number: scene.scene_number, title: scene.title }));

/** "+ Scene", then a scene number and a descriptor typed as a user does, without waiting for the focus. */
async function typeNewScene(page: Page, number: string, title: string) {
  await addButton(page).click();
  await page.keyboard.type(number);
  await editForm(page).getByLabel("Descriptor").click();
  await page.keyboard.type(title);
}

test.describe("a new scene in the scene list", () => {
  test("the tab reloaded at once leaves no blank scene, now or after the project is opened again", async ({
    page,
    server,
    dialogs,
  }) => {
    await openProduction(page, server, breakdown);
    const release = await holdUpdates(page);
    await openList(page);
    await typeNewScene(page, "3", "Finale");
    dialogs.answerQuestion(true); // "Leave", should the browser ask
    await page.evaluate(() => location.reload());
    await expect(page.locator("[data-view]")).toHaveCount(1);

    const original = [
      { number: "1", title: "Opening" },
      { number: "2", title: "Night ride" },
    ];
    const now = await numbersAndTitles(server);
    await server.invoke("close_project");
    await server.invoke("open_project", { path: server.project("production.db") });
    const reopened = await numbersAndTitles(server);
    // Either the write did not get out before the page went, or it stored the scene whole.
    expect([original, [...original, { number: "3", title: "Finale" }]]).toContainEqual(now);
    expect(reopened).toEqual(now);
    await release();
  });

  test("Escape closes the form and stores nothing", async ({ page, server }) => {
    await openProduction(page, server, breakdown);
    await openList(page);
    await typeNewScene(page, "3", "Dropped");
    await page.keyboard.press("Escape");
    await expect(editForm(page)).toHaveCount(0);
    expect(await numbersAndTitles(server)).toEqual([
      { number: "1", title: "Opening" },
      { number: "2", title: "Night ride" },
    ]);
    await expect(sceneList(page).locator(".group")).toHaveCount(2);
  });

  test("the characters chosen are held until Save stores the scene with them, at the end", async ({ page, server }) => {
    const { scenes } = await openProduction(page, server, breakdown);
    await openList(page);
    await typeNewScene(page, "3", "Finale");
    const form = editForm(page);
    await form.getByRole("button", { name: "Add" }).click();
    const picker = page.getByRole("dialog", { name: "Characters" });
    await picker.getByRole("option", { name: "Anna (Jo Beck)" }).click();
    await picker.getByRole("option", { name: "Ben" }).click();
    await page.keyboard.press("Escape");
    await form.getByRole("button", { name: "Delete Anna" }).click();
    await expect(form.getByRole("button", { name: /^Delete / })).toHaveCount(1);
    // chosen, not stored: the scene does not exist yet
    expect(await listScenes(server)).toHaveLength(2);

    await form.getByRole("button", { name: "Save" }).click();
    await expect(form).toHaveCount(0);
    const stored = await listScenes(server);
    expect(stored.map((scene) => scene.scene_number)).toEqual(["1", "2", "3"]);
    expect(stored[2]).toMatchObject({ title: "Finale" });
    expect(stored[2].position).toBeGreaterThan(scenes[1].position);
    expect(await sceneCharacterNames(server, stored[2].id)).toEqual(["Ben"]);
    const added = sceneList(page).locator(".group").nth(2);
    await expect(added).toContainText("Finale");
    await expect(added).toContainText("Ben");
  });

  test("opening another scene stores the typed new scene whole", async ({ page, server }) => {
    await openProduction(page, server, breakdown);
    const release = await holdUpdates(page);
    await openList(page);
    await typeNewScene(page, "3", "Finale");
    await sceneList(page).getByText("Opening", { exact: true }).click();
    await expect(editForm(page).getByLabel("Descriptor")).toHaveValue("Opening");
    await expect.poll(() => numbersAndTitles(server)).toContainEqual({ number: "3", title: "Finale" });
    expect((await listScenes(server)).filter((scene) => scene.scene_number === "")).toEqual([]);
    await release();
  });

  test("a failed save keeps the form with what was typed; saved again, it goes after the last scene left", async ({
    page,
    server,
  }) => {
    const { scenes } = await openProduction(page, server, breakdown);
    await openList(page);
    await typeNewScene(page, "3", "Finale");
    // the scene the new one was to follow goes away behind the page's back
    await server.invoke("delete_scene", { id: scenes[1].id });
    await page.keyboard.press("Enter");
    const form = editForm(page);
    await expect(form.getByRole("alert")).toHaveText("Save failed: Database error: Query returned no rows");
    await expect(form.getByLabel("Scene #")).toHaveValue("3");
    await expect(form.getByLabel("Descriptor")).toHaveValue("Finale");
    expect(await listScenes(server)).toHaveLength(1);

    // the failure reads the list again
    await expect(sceneList(page).getByText("Night ride", { exact: true })).toHaveCount(0);
    await form.getByLabel("Descriptor").press("Enter");
    await expect(form).toHaveCount(0);
    expect(await numbersAndTitles(server)).toEqual([
      { number: "1", title: "Opening" },
      { number: "3", title: "Finale" },
    ]);
  });
});
