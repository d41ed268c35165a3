// A bare grid of 5,000 rows (the grid harness page, no backend behind the
// rows): what the grid itself costs.
import { test } from "../browser/fixtures";
import { gridFigures } from "./grid-figures";
import { clickToPaint, servePage } from "./measure";

const ROWS = 5000;

test("bare grid of 5,000 rows", async ({ page, server }) => {
  const prefix = await servePage(page, server, "grid");
  await page.goto(`${prefix}index.html?rows=${ROWS}`);
  const open = await clickToPaint(page, page.getByRole("button", { name: "Show grid" }), 'table [data-row="0"][data-col="0"]');
  await gridFigures(page, "grid-5000", open, ROWS);
});
