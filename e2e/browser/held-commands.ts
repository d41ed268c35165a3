// A command the test holds on its way to the backend, as a slow disk would,
// for as long as the test needs: until it has done what must happen while the
// command is under way. A fixed delay instead would race the test's own steps
// on a busy machine.

import type { Page } from "@playwright/test";

export interface HeldCommand {
  /** Settles once the first call of the command has reached the hold. */
  reached: Promise<void>;
  /** Lets every held call through, and every later one at once. */
  release(): void;
}

/** Holds every call of `command`; with `fail`, the calls let through answer that backend error. */
export async function holdCommand(page: Page, command: string, { fail }: { fail?: string } = {}): Promise<HeldCommand> {
  let release!: () => void;
  const gate = new Promise<void>((resolve) => (release = resolve));
  let arrived!: () => void;
  const reached = new Promise<void>((resolve) => (arrived = resolve));
  await page.route(`**/invoke/${command}`, async (route) => {
    arrived();
    await gate;
    if (fail === undefined) return route.continue();
    return route.fulfill({ status: 400, contentType: "application/json", body: JSON.stringify(fail) });
  });
  return { reached, release };
}
