import type { Page } from "@playwright/test";
import { expect, type Server, test } from "./fixtures";
import {
  listAllLocationDetails,
  listLocations,
  listScenes,
  openProduction,
  type ProductionSpec,
  showView,
} from "./scene-builders";

const block = (page: Page, name: string) => page.getByRole("region", { name, exact: true });
const errorLine = (page: Page) => page.locator('[data-view="locations"]').getByRole("alert");

const places: ProductionSpec = {
  locations: [{ name: "Studio", notes: "Stage 4", details: ["Kitchen", "Hall"] }, { name: "Empty lot" }],
  scenes: [
    { scene_number: "1", location: "Studio", int_ext: "INT", time_of_day: "NIGHT" },
    { scene_number: "2A", location: "Studio", detail: "Kitchen" },
    { scene_number: "3" },
    { scene_number: "5", location: "Studio", detail: "Hall" },
  ],
};

async function openLocations(page: Page, server: Server, spec: ProductionSpec, language?: "de") {
  const production = await openProduction(page, server, spec, { language });
  await showView(page, language === "de" ? "Motive" : "Locations");
  await expect(page.locator('[data-view="locations"]')).toBeVisible();
  return production;
}

test.describe("locations screen", () => {
  test("creates a location trimmed; a taken name in other case shows the backend's message and keeps the form", async ({
    page,
    server,
  }) => {
    await openLocations(page, server, {});
    await expect(page.getByText("No locations yet.")).toBeVisible();
    await page.getByRole("button", { name: "Add location" }).click();
    const form = page.getByTestId("location-form");
    await expect(form.getByLabel("Location name")).toBeFocused();
    await expect(form.getByRole("button", { name: "Save" })).toBeDisabled();
    await form.getByLabel("Location name").fill("  Studio ");
    await form.getByLabel("Notes").fill(" Stage 4 ");
    await form.getByRole("button", { name: "Save" }).click();
    await expect(block(page, "Studio")).toContainText("Stage 4");
    expect(await listLocations(server)).toMatchObject([{ name: "Studio", notes: "Stage 4", sort_position: 10 }]);

    await page.getByRole("button", { name: "Add location" }).click();
    await form.getByLabel("Location name").fill(" studio");
    await form.getByLabel("Location name").press("Enter");
    await expect(errorLine(page)).toHaveText("Save failed: Location 'studio' already exists");
    await expect(form.getByLabel("Location name")).toHaveValue(" studio");
    await form.getByLabel("Location name").fill("Harbour");
    await form.getByRole("button", { name: "Save" }).click();
    await expect(errorLine(page)).toHaveCount(0);
    expect((await listLocations(server)).map((l) => l.name)).toEqual(["Studio", "Harbour"]);
  });

  test("renames locations and details, adds a detail, and Escape leaves them as they were", async ({ page, server }) => {
    await openLocations(page, server, places);
    await block(page, "Empty lot").getByText("Empty lot").click();
    let form = page.getByTestId("location-form");
    await form.getByLabel("Location name").fill("Parking lot");
    await form.getByLabel("Notes").fill("   ");
    await form.getByLabel("Notes").press("Enter");
    await expect(block(page, "Parking lot")).toBeVisible();

    await block(page, "Studio").getByText("Kitchen").click();
    form = page.getByTestId("location-detail-form");
    await expect(form.getByLabel("Detail name")).toBeFocused();
    await form.getByLabel("Detail name").fill("Scullery");
    await form.getByLabel("Detail name").press("Escape");
    await expect(form).toHaveCount(0);

    await block(page, "Studio").getByText("Hall").click();
    await form.getByLabel("Detail name").fill("Great hall");
    await form.getByRole("button", { name: "Save" }).click();
    await block(page, "Parking lot").getByRole("button", { name: "Add detail" }).click();
    await form.getByLabel("Detail name").fill(" Gate ");
    await form.getByLabel("Detail name").press("Enter");
    await expect(block(page, "Parking lot")).toContainText("Gate");

    const locations = await listLocations(server);
    expect(locations.map((l) => [l.name, l.notes])).toEqual([
      ["Studio", "Stage 4"],
      ["Parking lot", null],
    ]);
    const details = await listAllLocationDetails(server);
    expect(details.map((d) => [d.name, d.location_id])).toEqual([
      ["Kitchen", locations[0].id],
      ["Great hall", locations[0].id],
      ["Gate", locations[1].id],
    ]);
  });

  test("a detail name taken within its location shows the message; the same name elsewhere is fine", async ({
    page,
    server,
  }) => {
    await openLocations(page, server, places);
    await block(page, "Studio").getByRole("button", { name: "Add detail" }).click();
    const form = page.getByTestId("location-detail-form");
    await form.getByLabel("Detail name").fill("KITCHEN");
    await form.getByLabel("Detail name").press("Enter");
    await expect(errorLine(page)).toHaveText("Save failed: Detail 'KITCHEN' already exists for this location");
    await form.getByRole("button", { name: "Cancel" }).click();
    await block(page, "Empty lot").getByRole("button", { name: "Add detail" }).click();
    await form.getByLabel("Detail name").fill("Kitchen");
    await form.getByLabel("Detail name").press("Enter");
    await expect(block(page, "Empty lot")).toContainText("Kitchen");
    await expect(errorLine(page)).toHaveCount(0);
  });

  test("shows the scenes of each detail and of the location without a detail", async ({ page, server }) => {
    await openLocations(page, server, places);
    const studio = block(page, "Studio");
    // Kitchen (2A), Hall (5), and scene 1 without a detail
    await expect(studio.getByText("1 scene")).toHaveCount(3);
    await studio.getByText("1 scene").last().click();
    await expect(studio.getByTestId("scene-chip")).toHaveText(["1INT · NIGHT · Studio"]);
    await expect(block(page, "Empty lot").getByText(/scene/)).toHaveCount(0);
  });

  test("deleting a location names its scenes and keeps them without a location", async ({ page, server }) => {
    const { scenes } = await openLocations(page, server, places);
    await block(page, "Studio").getByRole("button", { name: "Delete location" }).first().click();
    const dialog = page.getByRole("alertdialog");
    await expect(dialog).toContainText(
      "Scenes 1, 2A, 5 are assigned to this location. Deleting it will also remove all its details. The scenes themselves will be kept but lose their location assignment.",
    );
    await dialog.getByRole("button", { name: "Delete" }).click();
    await expect(dialog).toHaveCount(0);
    await expect(block(page, "Studio")).toHaveCount(0);
    expect(await listAllLocationDetails(server)).toEqual([]);
    const stored = await listScenes(server);
    expect(stored.map((s) => [s.id, s.location_id, s.location_detail_id])).toEqual(
      scenes.map((s) => [s.id, null, null]),
    );

    await block(page, "Empty lot").getByRole("button", { name: "Delete location" }).click();
    await expect(dialog).toContainText(
      "No scenes are assigned to this location. Deleting it will also remove all its details.",
    );
    await dialog.getByRole("button", { name: "Cancel" }).click();
    expect(await listLocations(server)).toHaveLength(1);
  });

  test("removing a detail clears it from its scenes and keeps their location", async ({ page, server }) => {
    const { scenes } = await openLocations(page, server, places);
    const studio = block(page, "Studio");
    await studio.getByText("Kitchen").hover();
    await studio.getByRole("button", { name: "Remove detail" }).first().click();
    const dialog = page.getByRole("alertdialog");
    await expect(dialog).toContainText(
      "Scenes 2A are assigned to this detail. Removing it will clear the detail from those scenes. Their location assignment will not be affected.",
    );
    await dialog.getByRole("button", { name: "Delete" }).click();
    await expect(dialog).toHaveCount(0);
    await expect(studio).not.toContainText("Kitchen");
    const scene = (await listScenes(server)).find((s) => s.id === scenes[1].id)!;
    expect([scene.location_id, scene.location_detail_id]).toEqual([scenes[1].location_id, null]);
  });

  test("a failed deletion keeps the dialog open with the message", async ({ page, server }) => {
    await openLocations(page, server, places);
    const emptyLot = (await listLocations(server)).find((l) => l.name === "Empty lot")!;
    await server.invoke("delete_location", { id: emptyLot.id });
    await block(page, "Empty lot").getByRole("button", { name: "Delete location" }).click();
    const dialog = page.getByRole("alertdialog");
    await dialog.getByRole("button", { name: "Delete" }).click();
    await expect(dialog.getByRole("alert")).toHaveText("Save failed: Not found");
    // The failure refreshes the list: the location that is gone goes from the screen too.
    await expect(block(page, "Empty lot")).toHaveCount(0);
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await expect(dialog).toHaveCount(0);
    await expect(errorLine(page)).toHaveCount(0);
    await expect(block(page, "Studio")).toBeVisible();
  });

  test("German texts", async ({ page, server }) => {
    await openLocations(page, server, places, "de");
    await expect(page.getByRole("heading", { name: "Motive" })).toBeVisible();
    await expect(page.getByRole("button", { name: "Motiv hinzufügen" })).toBeVisible();
    await block(page, "Empty lot").getByRole("button", { name: "Motiv löschen" }).click();
    await expect(page.getByRole("alertdialog")).toContainText("Keine Szenen sind diesem Motiv zugeordnet.");
  });
});
