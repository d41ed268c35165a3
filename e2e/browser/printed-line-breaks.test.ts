// Multi-line fields print on the lines they were typed on: a synopsis typed on
// three lines is three lines in the printed continuity list and costume sheet,
// and a costume's description keeps its lines in the sheet's box. Counted as
// the browser lays the printout out: the line boxes of the printed text.

import type { Locator } from "@playwright/test";
import { openContinuityOf, openProduction, ProductionBuilder } from "./cast-builders";
import { expect, test } from "./fixtures";
import { printCalls, stubPrint } from "./pdf-export";

/** How many lines the element's text takes on the page (its text's line boxes, by their tops). */
const renderedLines = (element: Locator) =>
  element.evaluate((node) => {
    const range = document.createRange();
    range.selectNodeContents(node);
    const tops = [...range.getClientRects()].filter((rect) => rect.width > 0).map((rect) => Math.round(rect.top));
    return new Set(tops).size;
  });

test("a three-line synopsis and a two-line costume description print on their lines", async ({ page, server }) => {
  const b = new ProductionBuilder(server);
  await b.create("pilot.db", "Pilot");
  const day = await b.day(1);
  const anna = await b.character({ character_name: "Anna Berg", role_number: "7" });
  const scene = await b.scene({ scene_number: "1", story_day_id: day.id, synopsis: "Anna lands.\nBen waits.\nFog." });
  await b.cast(scene.id, anna.id, "Wet hair");
  const coat = await b.costume(anna.id, "Grey coat", { description: "Wool\nKnee length" });
  await b.wear(scene.id, coat.id);

  await stubPrint(page, ["layout"]);
  await openProduction(page, server);
  await openContinuityOf(page, "Anna Berg");
  const layout = page.getByTestId("print-layout");

  await page.getByRole("button", { name: "Continuity List" }).click();
  await expect.poll(() => printCalls(page)).toHaveLength(1);
  await page.emulateMedia({ media: "print" });
  const synopsis = layout.getByText("Ben waits.");
  await expect(synopsis).toHaveText("Anna lands.\nBen waits.\nFog.", { useInnerText: true });
  expect(await renderedLines(synopsis)).toBe(3);
  await page.evaluate(() => window.dispatchEvent(new Event("afterprint")));
  await expect(layout).toHaveCount(0);
  await page.emulateMedia({ media: "screen" });

  await page.getByRole("button", { name: "Costume Sheet" }).click();
  await expect.poll(() => printCalls(page)).toHaveLength(2);
  await page.emulateMedia({ media: "print" });
  expect(await renderedLines(layout.getByText("Ben waits."))).toBe(3);
  expect(await renderedLines(layout.getByText("Knee length"))).toBe(2);
});
