import { MutationObserver, QueryClient, QueryObserver } from "@tanstack/react-query";
import { describe, expect, it, vi } from "vitest";
import { type InFlight, registerFlush, settlePendingWrites, settleThenRefresh, startLeaving } from "./pending-writes";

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

  it("with several writes in flight, waits until the last of them is answered", async () => {
    const inFlight = counter(3);
    let settled = false;
    const done = settlePendingWrites(inFlight).then(() => (settled = true));
    for (const left of [2, 1]) {
      inFlight.set(left);
      // Everything the page would do next has run (set by the test, not a timer).
      await new Promise((r) => setTimeout(r, 1));
      expect(settled).toBe(false);
    }
    inFlight.set(0);
    await done;
    expect(settled).toBe(true);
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

describe("settleThenRefresh", () => {
  // A note typed a moment ago: its write is under way and will mark the continuity stale, which a
  // screen reads. The print must show what the write stored.
  it("waits for a held edit and the write it starts, then reads again what the document shows", async () => {
    const client = new QueryClient();
    let stored = "old note";
    const read = vi.fn(async () => stored);
    const watcher = new QueryObserver(client, { queryKey: ["continuity", 7], queryFn: read });
    const stop = watcher.subscribe(() => undefined);
    await vi.waitFor(() => expect(client.getQueryData(["continuity", 7])).toBe("old note"));

    // The continuity's answer that arrives while the write is under way still holds the old note;
    // only a read after the write can be trusted.
    const write = new MutationObserver(client, {
      mutationFn: async (note: string) => {
        await new Promise((r) => setTimeout(r, 20));
        stored = note;
      },
    });
    const off = registerFlush(async () => void write.mutate("new note"));
    await settleThenRefresh(client, [["continuity", 7]]);
    expect(client.getQueryData(["continuity", 7])).toBe("new note");
    off();
    stop();
  });

  it("with nothing pending reads nothing again; a stale read that no screen shows is read, one in flight joined", async () => {
    const client = new QueryClient();
    const fresh = vi.fn(async () => "fresh");
    const stale = vi.fn(async () => "stale");
    await client.fetchQuery({ queryKey: ["fresh"], queryFn: fresh });
    await client.fetchQuery({ queryKey: ["stale"], queryFn: stale });
    await settleThenRefresh(client, [["fresh"], ["stale"]]);
    expect([fresh.mock.calls.length, stale.mock.calls.length]).toEqual([1, 1]);

    await client.invalidateQueries({ queryKey: ["stale"], refetchType: "none" });
    let answer: (value: string) => void = () => undefined;
    const slow = vi.fn(() => new Promise<string>((resolve) => (answer = resolve)));
    const loading = client.fetchQuery({ queryKey: ["loading"], queryFn: slow });
    const settled = settleThenRefresh(client, [["fresh"], ["stale"], ["loading"]]);
    answer("loaded");
    await Promise.all([settled, loading]);
    expect([fresh.mock.calls.length, stale.mock.calls.length, slow.mock.calls.length]).toEqual([1, 2, 1]);
    expect(client.getQueryData(["loading"])).toBe("loaded");
  });
});

describe("what the holders could not save", () => {
  it("closing adds up the rows every holder could not save", async () => {
    const offs = [registerFlush(async () => 2), registerFlush(async () => undefined), registerFlush(async () => 1)];
    expect(await settlePendingWrites(counter(0))).toEqual({ unsaved: 3 });
    for (const off of offs) off();
  });

  it("closing counts the rows of a holder that registered while the others flushed", async () => {
    // A table that went while its last save was failing: its flush waits for that save, and only
    // then are its rows kept, under a holder of their own.
    const offs: (() => void)[] = [];
    offs.push(
      registerFlush(async () => {
        await Promise.resolve();
        offs.push(registerFlush(async () => 2));
        return 0;
      }),
    );
    expect(await settlePendingWrites(counter(0))).toEqual({ unsaved: 2 });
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
