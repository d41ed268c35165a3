import type { Page } from "@playwright/test";
import { expect, openApp, test } from "./fixtures";
import { createProject } from "./helpers";

const cssZoom = (page: Page) => page.evaluate(() => document.documentElement.style.zoom);

/** Counts the zoom stores the page sends. */
function countStores(page: Page) {
  const stores: unknown[] = [];
  page.on("request", (request) => {
    if (request.url().endsWith("/invoke/set_ui_zoom")) stores.push(request.postDataJSON().zoom);
  });
  return stores;
}

test.describe("zoom", () => {
  test("a burst of Ctrl and = scales at every step and stores 1.5 once", async ({ app, server }) => {
    const stores = countStores(app);
    // Dispatched in the page, so that the steps stay closer together than the
    // store delay however busy the machine is; real presses are used below.
    const steps = await app.evaluate(() =>
      Array.from({ length: 5 }, () => {
        const press = new KeyboardEvent("keydown", { key: "=", ctrlKey: true, cancelable: true });
        window.dispatchEvent(press);
        return { prevented: press.defaultPrevented, zoom: document.documentElement.style.zoom };
      }),
    );
    expect(steps).toEqual(["1.1", "1.2", "1.3", "1.4", "1.5"].map((zoom) => ({ prevented: true, zoom })));
    await expect.poll(async () => (await server.readSettings())?.ui_zoom).toBe(1.5);
    await app.waitForTimeout(500);
    expect(stores).toEqual([1.5]);
  });

  test("other keys pass untouched, with or without Ctrl", async ({ app }) => {
    const passed = await app.evaluate(() =>
      [
        { key: "=", ctrlKey: false },
        { key: "a", ctrlKey: true },
        { key: "9", ctrlKey: true },
      ].map((init) => {
        const press = new KeyboardEvent("keydown", { ...init, cancelable: true });
        window.dispatchEvent(press);
        return !press.defaultPrevented;
      }),
    );
    expect(passed).toEqual([true, true, true]);
    expect(await cssZoom(app)).toBe("1");
  });

  test("Ctrl with the wheel zooms in and out and stores once per burst", async ({ app, server }) => {
    const stores = countStores(app);

    // One real step of the wheel, up.
    await app.mouse.move(400, 300);
    await app.keyboard.down("Control");
    await app.mouse.wheel(0, -100);
    await app.keyboard.up("Control");
    await expect.poll(() => stores).toEqual([1.1]);

    // A burst down. The browser merges real wheel events that arrive together,
    // so the burst is dispatched in the page, where each step stays one event.
    const steps = await app.evaluate(() =>
      [100, 100, 100].map((deltaY) => {
        const wheel = new WheelEvent("wheel", { deltaY, ctrlKey: true, cancelable: true });
        window.dispatchEvent(wheel);
        return { prevented: wheel.defaultPrevented, zoom: document.documentElement.style.zoom };
      }),
    );
    expect(steps).toEqual([
      { prevented: true, zoom: "1" },
      { prevented: true, zoom: "0.9" },
      { prevented: true, zoom: "0.8" },
    ]);
    await expect.poll(() => stores).toEqual([1.1, 0.8]);
    await app.waitForTimeout(500);
    expect(stores).toEqual([1.1, 0.8]);
    expect((await server.readSettings())?.ui_zoom).toBe(0.8);

    // without Ctrl the wheel only scrolls
    await app.mouse.wheel(0, -100);
    await app.waitForTimeout(400);
    expect(await cssZoom(app)).toBe("0.8");
    expect(stores).toEqual([1.1, 0.8]);
  });

  test("Ctrl and 0 stores null; Ctrl and - stops at 50 %", async ({ page, server }) => {
    await server.writeSettings({ ui_zoom: 0.5 });
    await openApp(page, server);
    const stores = countStores(page);

    await page.keyboard.press("Control+Minus");
    expect(await cssZoom(page)).toBe("0.5");
    await expect.poll(() => stores).toEqual([0.5]);

    await page.keyboard.press("Control+Digit0");
    expect(await cssZoom(page)).toBe("1");
    await expect.poll(() => stores).toEqual([0.5, null]);
    // The requests are counted as they leave; the file changes once the store is answered.
    await expect.poll(async () => (await server.readSettings())?.ui_zoom).toBeNull();
  });

  test("from 110 % one step down stores null", async ({ page, server }) => {
    await server.writeSettings({ ui_zoom: 1.1 });
    await openApp(page, server);
    await expect.poll(() => cssZoom(page)).toBe("1.1");
    const stores = countStores(page);
    await page.keyboard.press("Control+Minus");
    await expect.poll(() => stores).toEqual([null]);
  });

  test("the settings buttons store first and show the stored value", async ({ app, server, dialogs }) => {
    await createProject(app, dialogs, server.project("pilot.db"));
    await app.getByRole("button", { name: "Settings" }).click();
    const value = app.getByTestId("zoom-value");
    const zoomIn = app.getByRole("button", { name: "Zoom in" });
    const zoomOut = app.getByRole("button", { name: "Zoom out" });
    await expect(value).toHaveText("100%");
    await expect(app.getByRole("button", { name: "Reset" })).toHaveCount(0);

    await zoomIn.click();
    await expect(value).toHaveText("110%");
    expect(await cssZoom(app)).toBe("1.1");
    expect((await server.readSettings())?.ui_zoom).toBe(1.1);

    // the shortcuts go on from the value the buttons stored
    await app.keyboard.press("Control+Equal");
    await expect(value).toHaveText("120%");

    await app.getByRole("button", { name: "Reset" }).click();
    await expect(value).toHaveText("100%");
    expect((await server.readSettings())?.ui_zoom).toBeNull();

    await server.writeSettings({ ...(await server.readSettings()), ui_zoom: 2 });
    await openApp(app, server);
    await app.getByRole("button", { name: "Settings" }).click();
    await expect(value).toHaveText("200%");
    await expect(zoomIn).toBeDisabled();
    await expect(zoomOut).toBeEnabled();
  });
});
