import { test, expect } from "./fixtures";
import { openProduction, showView, smallProduction } from "./cast-builders";
test("time", async ({ page, server }) => {
  const t0 = Date.now();
  const p = await smallProduction(server);
  const t1 = Date.now();
  await openProduction(page, server);
  const t2 = Date.now();
  await showView(page, { view: "character-continuity", characterId: p.anna.id });
  await expect(page.getByTestId("scene-row").first()).toBeVisible();
  const t3 = Date.now();
  console.log("production", t1 - t0, "open", t2 - t1, "continuity", t3 - t2);
});
