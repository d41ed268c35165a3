import { describe, expect, it, vi } from "vitest";
import {
  createDesktopShell,
  createLoopbackShell,
  type LoopbackHost,
  TOKEN_STORAGE_KEY,
  type TokenSource,
  takeToken,
  proposedFolder,
} from "./shell";

function loopbackHost(response?: { status: number; statusText?: string; body: string }) {
  const fetch = vi.fn(
    async () =>
      new Response(response?.body ?? "null", {
        status: response?.status ?? 200,
        statusText: response?.statusText ?? "",
      }),
  );
  const host = {
    fetch,
    prompt: vi.fn<LoopbackHost["prompt"]>(() => null),
    confirm: vi.fn<LoopbackHost["confirm"]>(() => false),
    alert: vi.fn<LoopbackHost["alert"]>(),
    print: vi.fn(),
    zoomTarget: { style: { zoom: "" } },
    replaceQuestion: (name: string, folder: string) => `Replace ${name} in ${folder}?`,
    connection: { lost: vi.fn(), restored: vi.fn() },
  };
  return host;
}

describe("loopback shell: commands", () => {
  it("posts the arguments as JSON with the page's token", async () => {
    const host = loopbackHost({ status: 200, body: '{"title":"Film","schema_version":"1"}' });
    const result = await createLoopbackShell(host, "tok123").invoke("open_project", { path: "/p/film.db" });

    expect(result).toEqual({ title: "Film", schema_version: "1" });
    const [url, init] = host.fetch.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe("/invoke/open_project");
    expect(init.method).toBe("POST");
    expect((init.headers as Record<string, string>)["X-Quillory-Token"]).toBe("tok123");
    expect(JSON.parse(init.body as string)).toEqual({ path: "/p/film.db" });
  });

  it.each([
    ["200 with null", { status: 200, body: "null" }, { resolves: null }],
    ["400 with a command error text", { status: 400, body: '"No project open"' }, { rejects: "No project open" }],
    [
      "400 with the validation error",
      { status: 400, body: '{"code":"costume_not_found","message":"Costume does not exist"}' },
      { rejects: { code: "costume_not_found", message: "Costume does not exist" } },
    ],
    ["404 naming the command", { status: 404, body: '"Unknown command: get_scenes"' }, { rejects: "Unknown command: get_scenes" }],
    ["403 without a JSON body", { status: 403, statusText: "Forbidden", body: "" }, { rejects: "403 Forbidden" }],
    [
      "a server that is not ours",
      { status: 501, statusText: "Unsupported method ('POST')", body: "<html>…</html>" },
      { rejects: "501 Unsupported method ('POST')" },
    ],
  ])("%s", async (_label, response, outcome) => {
    const call = createLoopbackShell(loopbackHost(response), "t").invoke("get_app_settings", {});
    if ("resolves" in outcome) await expect(call).resolves.toEqual(outcome.resolves);
    else await expect(call).rejects.toEqual(outcome.rejects);
  });

  it("passes a network failure on as it is", async () => {
    const host = loopbackHost();
    host.fetch.mockRejectedValueOnce(new TypeError("Failed to fetch"));
    await expect(createLoopbackShell(host, "t").invoke("list_scenes", {})).rejects.toThrow("Failed to fetch");
  });
});

describe("loopback shell: the connection to the front", () => {
  // A front that stopped answers nothing, not even the read that checks it; one started again
  // refuses the old token with 403; a single dropped request leaves the front answering.
  it.each([
    ["a front that is gone", "network", "lost"],
    ["one request that fails while the front answers", "dropped", "restored"],
    ["a front started again with a new token", { status: 403, statusText: "Forbidden", body: '"forbidden: missing or wrong token"' }, "lost"],
    ["an answer", { status: 200, body: "[]" }, "restored"],
    ["a command's error", { status: 400, body: '"Not found"' }, "restored"],
    ["an answer from something else", { status: 502, statusText: "Bad Gateway", body: "" }, "neither"],
  ] as const)("%s", async (_label, response, expected) => {
    const host = loopbackHost(typeof response === "string" ? undefined : response);
    if (response === "network") host.fetch.mockRejectedValue(new TypeError("Failed to fetch"));
    if (response === "dropped") host.fetch.mockRejectedValueOnce(new TypeError("Failed to fetch"));
    await createLoopbackShell(host, "t")
      .invoke("list_scenes", {})
      .catch(() => undefined);
    expect(host.connection.lost).toHaveBeenCalledTimes(expected === "lost" ? 1 : 0);
    expect(host.connection.restored).toHaveBeenCalledTimes(expected === "restored" ? 1 : 0);
  });
});

describe("loopback shell: the token", () => {
  // A browser tab: its address, its history entry and its session storage.
  function tab(href: string, stored: string | null, storage: "works" | "refuses" | "absent" = "works") {
    const items = new Map<string, string>(stored === null ? [] : [[TOKEN_STORAGE_KEY, stored]]);
    const location = { href };
    const state = { scroll: 3 };
    const history = {
      state,
      replaceState: vi.fn((_data: unknown, _unused: string, url?: string | URL | null) => {
        location.href = new URL(String(url), location.href).href;
      }),
    };
    const sessionStorage = {
      getItem: (key: string) => items.get(key) ?? null,
      setItem: (key: string, value: string) => {
        if (storage === "refuses") throw new DOMException("quota", "QuotaExceededError");
        items.set(key, value);
      },
    };
    const source: TokenSource = { location, history, storage: storage === "absent" ? null : sessionStorage };
    return { source, location, history, state, items };
  }

  it.each([
    ["the server's address", "http://127.0.0.1:5173/?token=abc", null, "abc", "http://127.0.0.1:5173/", "abc"],
    ["a reload, from the tab's storage", "http://127.0.0.1:5173/", "abc", "abc", "http://127.0.0.1:5173/", "abc"],
    [
      "an address with more in it",
      "http://127.0.0.1:5173/settings?view=a&token=abc#top",
      null,
      "abc",
      "http://127.0.0.1:5173/settings?view=a#top",
      "abc",
    ],
    ["a new server's token over the old one", "http://127.0.0.1:5173/?token=new", "old", "new", "http://127.0.0.1:5173/", "new"],
    ["no token at all", "http://127.0.0.1:5173/", null, "", "http://127.0.0.1:5173/", undefined],
  ])("%s", (_label, href, stored, token, address, kept) => {
    const t = tab(href, stored);
    expect(takeToken(t.source)).toBe(token);
    expect(t.location.href).toBe(address);
    expect(t.items.get(TOKEN_STORAGE_KEY)).toBe(kept);
    // The history entry is replaced, never added to, and keeps its state.
    for (const [data] of t.history.replaceState.mock.calls) expect(data).toBe(t.state);
  });

  it.each([
    ["the storage refuses it", "refuses"],
    ["the browser gives no storage", "absent"],
  ] as const)("stays in the address when %s", (_label, storage) => {
    const t = tab("http://127.0.0.1:5173/?token=abc", null, storage);
    expect(takeToken(t.source)).toBe("abc");
    expect(t.location.href).toBe("http://127.0.0.1:5173/?token=abc");
    expect(t.history.replaceState).not.toHaveBeenCalled();
  });
});

describe("loopback shell: dialogs, zoom, print", () => {
  it.each([
    ["a typed path", "/home/me/film.db", "/home/me/film.db"],
    ["cancel", null, null],
    ["an empty answer", "", null],
  ])("the open dialog answers %s", async (_label, answer, expected) => {
    const host = loopbackHost();
    host.prompt.mockReturnValue(answer);
    await expect(createLoopbackShell(host, "t").openDialog({ title: "Open Project", defaultPath: "/home/me" })).resolves.toBe(
      expected,
    );
    expect(host.prompt).toHaveBeenCalledWith("Open Project", "/home/me");
  });

  // The prompt stands for the desktop's save dialog: the front completes the typed name with the
  // filter's extension and says whether a file is there, which is replaced only when confirmed.
  it.each([
    ["a new file", "/out/list", { path: "/out/list.pdf", replaces: false }, undefined, "/out/list.pdf"],
    ["a file that is there, replaced", "/out/list", { path: "/out/list.pdf", replaces: true }, true, "/out/list.pdf"],
    ["a file that is there, kept", "/out/list.pdf", { path: "/out/list.pdf", replaces: true }, false, null],
    ["a file in the root", "/list", { path: "/list.pdf", replaces: true }, true, "/list.pdf"],
  ])("the save dialog: %s", async (_label, typed, target, confirmed, expected) => {
    const host = loopbackHost({ status: 200, body: JSON.stringify(target) });
    host.prompt.mockReturnValue(typed);
    host.confirm.mockReturnValue(confirmed ?? false);
    const filters = [{ name: "PDF", extensions: ["pdf"] }];
    await expect(createLoopbackShell(host, "tok").saveDialog({ title: "Save PDF", filters, defaultPath: "/out/a.pdf" })).resolves.toBe(
      expected,
    );
    const [url, init] = host.fetch.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe("/dialog/save-target");
    expect((init.headers as Record<string, string>)["X-Quillory-Token"]).toBe("tok");
    expect(JSON.parse(init.body as string)).toEqual({ path: typed, extensions: ["pdf"], folder: "/out" });
    const folder = target.path === "/list.pdf" ? "/" : "/out";
    const name = target.path.slice(target.path.lastIndexOf("/") + 1);
    expect(host.confirm.mock.calls).toEqual(confirmed === undefined ? [] : [[`Save PDF\n\nReplace ${name} in ${folder}?`]]);
  });

  // A name typed alone goes into the folder the prompt proposed, which the front joins it to.
  it.each([
    ["/out/a.pdf", "/out"],
    ["/a.pdf", "/"],
    ["a.pdf", null],
    [undefined, null],
  ])("the folder of the proposed path %s is %s", (defaultPath, folder) => {
    expect(proposedFolder(defaultPath)).toBe(folder);
  });

  it("a cancelled save prompt asks the front nothing", async () => {
    const host = loopbackHost();
    host.prompt.mockReturnValue(null);
    await expect(createLoopbackShell(host, "t").saveDialog({ title: "Save PDF" })).resolves.toBeNull();
    expect(host.fetch).not.toHaveBeenCalled();
  });

  it("shows an ok message as an alert and a question as a confirm", async () => {
    const host = loopbackHost();
    host.confirm.mockReturnValue(true);
    const shell = createLoopbackShell(host, "t");

    await expect(shell.message({ title: "Done", message: "Saved." })).resolves.toBe(true);
    await expect(shell.message({ title: "", message: "Replace it?", buttons: "yes_no" })).resolves.toBe(true);
    expect(host.alert).toHaveBeenCalledWith("Done\n\nSaved.");
    expect(host.confirm).toHaveBeenCalledWith("Replace it?");
  });

  it("zooms the document with CSS and prints through the page", async () => {
    const host = loopbackHost();
    const shell = createLoopbackShell(host, "t");
    await shell.setZoom(1.5);
    shell.print();
    expect(host.zoomTarget.style.zoom).toBe("1.5");
    expect(host.print).toHaveBeenCalledOnce();
  });
});

describe("desktop shell", () => {
  it("posts commands and shell operations in the bridge's shapes", async () => {
    const postMessage = vi.fn(async (message: unknown) => {
      const op = (message as { op?: string }).op;
      const value = op === "dialog_open" ? "/p/a.db" : op === "message" ? true : op === "dialog_save" ? null : [1];
      return JSON.stringify({ ok: true, value });
    });
    const shell = createDesktopShell({ postMessage });

    await expect(shell.invoke("list_scenes", {})).resolves.toEqual([1]);
    await expect(
      shell.openDialog({ title: "Open Project", filters: [{ name: "Quillory DB", extensions: ["db"] }] }),
    ).resolves.toBe("/p/a.db");
    await expect(shell.saveDialog({ title: "Save PDF", defaultPath: "/out/a.pdf" })).resolves.toBeNull();
    await expect(shell.message({ title: "T", message: "M", kind: "warning", buttons: "ok_cancel" })).resolves.toBe(true);
    await shell.setZoom(0.8);
    await expect(shell.print({ orientation: "landscape" })).resolves.toBeUndefined();
    await shell.print();

    expect(postMessage.mock.calls.map(([m]) => m)).toEqual([
      { cmd: "list_scenes", args: {} },
      {
        op: "dialog_open",
        args: {
          title: "Open Project",
          filters: [{ name: "Quillory DB", extensions: ["db"] }],
          defaultPath: null,
          directory: false,
        },
      },
      { op: "dialog_save", args: { title: "Save PDF", filters: [], defaultPath: "/out/a.pdf" } },
      { op: "message", args: { title: "T", message: "M", kind: "warning", buttons: "ok_cancel" } },
      { op: "set_zoom", args: { factor: 0.8 } },
      { op: "print", args: { orientation: "landscape" } },
      { op: "print", args: { orientation: null } },
    ]);
  });

  it("rejects with the command's error value from the window's envelope", async () => {
    const error = { code: "costume_character_not_in_scene", message: "Cannot assign costume" };
    const shell = createDesktopShell({ postMessage: async () => JSON.stringify({ ok: false, error }) });
    await expect(shell.invoke("set_scene_character_costume", {})).rejects.toEqual(error);
    const refused = createDesktopShell({ postMessage: async () => JSON.stringify({ ok: false, error: "No project open" }) });
    await expect(refused.openDialog({ title: "Open" })).rejects.toBe("No project open");
  });
});
