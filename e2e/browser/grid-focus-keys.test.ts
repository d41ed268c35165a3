// The scene table with the keyboard and the mouse together: every Tab stop
// shows where the focus is, and keys typed while the button is held in a cell
// land in that cell.

import { expect, test } from "./fixtures";
import { cell } from "./production";
import { openProduction } from "./scene-builders";

const DESCRIPTOR = 2;

test.describe("the scene table's focus and keys", () => {
  test.beforeEach(async ({ page, server }) => {
    await openProduction(page, server, { scenes: [{ scene_number: "1", title: "Ferry" }, { scene_number: "2" }] });
    await page.getByRole("tab", { name: "Table" }).click();
    await expect(cell(page, 0, DESCRIPTOR)).toHaveValue("Ferry");
  });

  test("every Tab stop from Sort to the first cell shows a focus ring", async ({ page }) => {
    await page.getByRole("button", { name: /^Sort/ }).focus();
    const stops: { element: string; ring: boolean }[] = [];
    for (let i = 0; i < 10; i++) {
      await page.keyboard.press("Tab");
      const stop = await page.evaluate(() => {
        const element = document.activeElement as HTMLElement;
        const style = getComputedStyle(element);
        const outline = style.outlineStyle !== "none" && parseFloat(style.outlineWidth) > 0;
        // A ring drawn as a shadow: any shadow part that is not transparent.
        const shadow = style.boxShadow
          .split(/,(?![^(]*\))/)
          .some((part) => part.trim() !== "none" && !/rgba\(0, 0, 0, 0\)/.test(part) && !/ 0px 0px 0px 0px/.test(part));
        return {
          element: `${element.tagName.toLowerCase()}${element.dataset.col ? `[data-col=${element.dataset.col}]` : ""}.${element.className.split(" ").slice(0, 3).join(".")}`,
          ring: outline || shadow,
          cell: element.dataset.row !== undefined,
        };
      });
      stops.push({ element: stop.element, ring: stop.ring });
      if (stop.cell) break;
    }
    expect(stops.at(-1)?.element).toMatch(/^input\[data-col=/);
    expect(stops.filter((stop) => !stop.ring)).toEqual([]);
  });

  // Pressed in a Descriptor cell, a key typed, the pointer dragged (within the
  // cell, or down into the next row) and let go, more keys typed.
  for (const [name, dx, dy] of [
    ["within the cell", 60, 0],
    ["down into the next row", 10, 40],
  ] as const) {
    test(`keys typed while the button is held land in the cell: dragged ${name}`, async ({ page }) => {
      for (const [row, before] of [
        [1, ""],
        [0, "Ferry"],
      ] as const) {
        const target = cell(page, row, DESCRIPTOR);
        const box = (await target.boundingBox())!;
        await page.mouse.move(box.x + 4, box.y + box.height / 2);
        await page.mouse.down();
        await page.keyboard.type("q");
        await page.mouse.move(box.x + 4 + dx, box.y + box.height / 2 + dy, { steps: 5 });
        await page.mouse.up();
        await page.keyboard.type("Drag");
        await expect(target).toHaveValue(`qDrag${before}`);
      }
    });
  }
});
