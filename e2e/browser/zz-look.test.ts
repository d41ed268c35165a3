import { test } from "./fixtures";
import { openProduction, showView, smallProduction } from "./cast-builders";

for (const language of ["en", "de"] as const) {
  for (const theme of ["light", "dark"] as const) {
    test(`look ${language} ${theme}`, async ({ page, server }) => {
      const p = await smallProduction(server);
      await openProduction(page, server, { language, theme });
      await page.getByRole("button", { name: language === "en" ? "Costumes" : "Kostüme", exact: true }).click();
      await page.waitForTimeout(300);
      await page.screenshot({ path: `/tmp/shots/costumes-${language}-${theme}.png` });
      await page.getByText("Anna Berg").click();
      await page.waitForTimeout(300);
      await page.screenshot({ path: `/tmp/shots/wardrobe-${language}-${theme}.png` });
      await page.getByRole("tab", { name: language === "en" ? "Scenes" : "Szenen" }).click();
      await page.waitForTimeout(300);
      await page.screenshot({ path: `/tmp/shots/assign-${language}-${theme}.png` });
      await showView(page, { view: "character-continuity", characterId: p.anna.id });
      await page.waitForTimeout(500);
      await page.screenshot({ path: `/tmp/shots/continuity-${language}-${theme}.png` });
    });
  }
}
