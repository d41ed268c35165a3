import { describe, expect, it } from "vitest";
import { type InFlight, registerFlush, settlePendingWrites, startLeaving } from "./pending-writes";

function counter(start: number): InFlight & { set(n: number): void } {
  let n = start;
  const listeners = new Set<() => void>();
  return {
    count: () => n,
    subscribe(fn) {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
    set(value) {
      n = value;
      for (const fn of [...listeners]) fn();
    },
  };
}

describe("settlePendingWrites", () => {
  it("runs every flush, a failing one included, and waits for the writes in flight", async () => {
    const order: string[] = [];
    const inFlight = counter(1);
    const offA = registerFlush(async () => {
      order.push("a");
    });
    const offB = registerFlush(() => Promise.reject(new Error("save failed")));
    const offC = registerFlush(async () => {
      order.push("c");
    });
    let settled = false;
    const done = settlePendingWrites(inFlight).then(() => (settled = true));
    // Every flush has run; a write is still in flight. (Set by the test, not a timer, so a busy
    // machine cannot answer the write before this looks.)
    await new Promise((r) => setTimeout(r, 1));
    expect(order).toEqual(["a", "c"]);
    expect(settled).toBe(false);
    inFlight.set(0);
    await done;
    expect(order).toEqual(["a", "c"]);
    offA();
    offB();
    offC();
  });

  it("a flush that was unregistered is not run", async () => {
    let runs = 0;
    const off = registerFlush(async () => {
      runs++;
    });
    off();
    await settlePendingWrites(counter(0));
    expect(runs).toBe(0);
  });
});

describe("what the holders could not save", () => {
  it("closing adds up the rows every holder could not save", async () => {
    const offs = [registerFlush(async () => 2), registerFlush(async () => undefined), registerFlush(async () => 1)];
    expect(await settlePendingWrites(counter(0))).toEqual({ unsaved: 3 });
    for (const off of offs) off();
  });

  it.each([
    ["nothing is pending", false, 0, false],
    ["a holder still has work", true, 0, true],
    ["a write is in flight", false, 1, true],
  ])("leaving the page starts every flush at once; the browser is asked to keep the user when %s", (_, pending, inFlight, expected) => {
    let started = 0;
    const off = registerFlush(
      async () => {
        started++;
      },
      { pending: () => pending },
    );
    expect(startLeaving(counter(inFlight))).toBe(expected);
    expect(started).toBe(1);
    off();
  });
});
