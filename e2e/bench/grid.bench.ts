// A bare grid of 5,000 rows (the grid harness page, no backend behind the
// rows): what the grid itself costs.
import { test } from "../browser/fixtures";
import { gridFigures } from "./grid-figures";
import { clickToPaint, keyToPaint, median, ms, percentile, servePage } from "./measure";

const ROWS = 5000;

test("bare grid of 5,000 rows", async ({ page, server }) => {
  // What this browser on this machine needs for a keystroke anyway: a lone input.
  await page.setContent('<input id="lone" style="font: 14px sans-serif">');
  await page.focus("#lone");
  const lone = await keyToPaint(page, 50);
  console.log(
    `\nbaseline: a lone input, key to paint median ${ms(median(lone.latencies))}, p95 ${ms(percentile(lone.latencies, 95))}`,
  );

  const prefix = await servePage(page, server, "grid");
  await page.goto(`${prefix}index.html?rows=${ROWS}`);
  const open = await clickToPaint(page, page.getByRole("button", { name: "Show grid" }), 'table [data-row="0"][data-col="0"]');
  await gridFigures(page, "grid-5000", open, ROWS);
});
