import { describe, expect, it } from "vitest";
import { createSaveQueue } from "./save-queue";

/** A task that waits until released, recording when it starts and what it read. */
function gate() {
  let release!: () => void;
  const opened = new Promise<void>((resolve) => (release = resolve));
  return { opened, release };
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("createSaveQueue", () => {
  it("runs tasks one at a time in the order queued", async () => {
    const queue = createSaveQueue();
    const log: string[] = [];
    const first = gate();
    const a = queue.enqueue("row:1", async () => {
      log.push("a start");
      await first.opened;
      log.push("a end");
    });
    const b = queue.enqueue("row:2", async () => void log.push("b"));
    const c = queue.enqueue("delete:7", async () => void log.push("c"));
    await tick();
    expect(log).toEqual(["a start"]);
    first.release();
    await Promise.all([a, b, c]);
    expect(log).toEqual(["a start", "a end", "b", "c"]);
  });

  it("merges requests of a waiting key into one run that sees the newest state", async () => {
    const queue = createSaveQueue();
    const running = gate();
    let text = "first";
    const saved: string[] = [];
    const blocker = queue.enqueue("row:1", () => running.opened);
    const save = () => queue.enqueue("row:2", async () => void saved.push(text));

    const p1 = save();
    text = "second";
    const p2 = save();
    expect(p2).toBe(p1);
    running.release();
    await Promise.all([blocker, p1]);
    expect(saved).toEqual(["second"]);
  });

  it("queues a further run when the same key is requested while its task runs", async () => {
    const queue = createSaveQueue();
    const running = gate();
    const runs: number[] = [];
    let n = 0;
    const p1 = queue.enqueue("row:1", async () => {
      runs.push(++n);
      await running.opened;
    });
    await tick();
    expect(queue.has("row:1")).toBe(true);
    const p2 = queue.enqueue("row:1", async () => void runs.push(++n));
    expect(p2).not.toBe(p1);
    running.release();
    await Promise.all([p1, p2]);
    expect(runs).toEqual([1, 2]);
    expect(queue.has("row:1")).toBe(false);
  });

  it("fails only the failing task's promise and goes on", async () => {
    const queue = createSaveQueue();
    const log: string[] = [];
    const failing = queue.enqueue("row:1", async () => {
      throw "Not found";
    });
    const next = queue.enqueue("row:2", async () => {
      log.push("row 2 saved");
      return 42;
    });
    await expect(failing).rejects.toBe("Not found");
    await expect(next).resolves.toBe(42);
    expect(log).toEqual(["row 2 saved"]);
  });

  it("is idle only when tasks queued while waiting have settled too", async () => {
    const queue = createSaveQueue();
    const log: string[] = [];
    queue.enqueue("row:1", async () => {
      await tick();
      log.push("1");
      // queued from inside a running task, as an unmounting table may do
      void queue.enqueue("row:2", async () => {
        await tick();
        log.push("2");
      });
    });
    await queue.idle();
    expect(log).toEqual(["1", "2"]);
    expect(queue.waiting()).toBe(0);
  });
});
