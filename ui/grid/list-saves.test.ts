import { describe, expect, it } from "vitest";
import { hasPendingListSaves, reportListFailure, settleListSaves, trackListSaves } from "./list-saves";
import { createSaveQueue } from "./save-queue";

describe("saves of a list outliving their table", () => {
  it("a new table of the list waits for the writes a gone table queued as it went", async () => {
    const queue = createSaveQueue();
    const release = trackListSaves("characters:principals", queue);
    const written: string[] = [];
    let finish!: () => void;
    void queue.enqueue("row:1", () => new Promise<void>((resolve) => (finish = resolve)).then(() => void written.push("row 1")));
    release();
    reportListFailure("characters:principals", "Not found");

    expect(hasPendingListSaves("characters:principals")).toBe(true);
    expect(hasPendingListSaves("characters:extras")).toBe(false);
    let settled = false;
    const failures = settleListSaves("characters:principals").then((f) => {
      settled = true;
      return f;
    });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(settled).toBe(false);
    finish();
    expect(await failures).toEqual(["Not found"]);
    expect(written).toEqual(["row 1"]);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(hasPendingListSaves("characters:principals")).toBe(false);
    expect(await settleListSaves("characters:principals")).toEqual([]);
  });
});
