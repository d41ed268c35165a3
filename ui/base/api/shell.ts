// The one door to the host: commands, native dialogs, zoom and print. Inside the
// desktop window the host is the WebKitGTK message handler; in a plain browser it
// is the loopback front, so the same build runs under end-to-end tests.

import { texts } from "../i18n";
import { connection } from "./connection";

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title: string;
  filters?: FileFilter[];
  defaultPath?: string;
  /** Choose a folder instead of a file. */
  directory?: boolean;
}

export interface SaveDialogOptions {
  title: string;
  filters?: FileFilter[];
  defaultPath?: string;
}

export interface PrintOptions {
  /** The page setup's orientation; by default the one the last print of the session used. */
  orientation?: "portrait" | "landscape";
}

export interface MessageOptions {
  title: string;
  message: string;
  kind?: "info" | "warning" | "error";
  buttons?: "ok" | "ok_cancel" | "yes_no";
}

export interface Shell {
  /** Resolves with the command's result value, rejects with its error value unchanged. */
  invoke<T>(cmd: string, args: Record<string, unknown>): Promise<T>;
  /** The chosen path, or null when cancelled. */
  openDialog(options: OpenDialogOptions): Promise<string | null>;
  saveDialog(options: SaveDialogOptions): Promise<string | null>;
  /** True for "ok" or "yes". */
  message(options: MessageOptions): Promise<boolean>;
  setZoom(factor: number): Promise<void>;
  /**
   * Opens the system's print dialog for the page. Resolves once the dialog has closed (printed or
   * cancelled); the page's print layout must stay until then. `afterprint` fires after a print.
   */
  print(options?: PrintOptions): Promise<void>;
}

export interface MessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { quillory?: MessageHandler } };
    /** Set by the page; the desktop window awaits it before it closes, and stays open on false. */
    quilloryBeforeClose?: () => Promise<boolean>;
  }
}

/**
 * What the desktop window answers every message with. WebKitGTK can only reject a reply with an
 * Error made from a text, so the window always resolves and says in the envelope whether the call
 * failed; the error value inside is the command's own (a string or a {code, message} object).
 * The envelope comes as its JSON text: a text crosses from the window to the page as it is, while
 * a value would be built in the window and copied object by object (seconds for a large overview).
 */
type Envelope = { ok: true; value: unknown } | { ok: false; error: unknown };

async function unwrap(reply: Promise<unknown>): Promise<unknown> {
  const envelope = JSON.parse((await reply) as string) as Envelope;
  if (envelope.ok) return envelope.value;
  throw envelope.error;
}

export function createDesktopShell(handler: MessageHandler): Shell {
  const op = (name: string, args: object) => unwrap(handler.postMessage({ op: name, args }));
  return {
    invoke: <T>(cmd: string, args: Record<string, unknown>) =>
      unwrap(handler.postMessage({ cmd, args })) as Promise<T>,
    openDialog: (options) =>
      op("dialog_open", {
        title: options.title,
        filters: options.filters ?? [],
        defaultPath: options.defaultPath ?? null,
        directory: options.directory ?? false,
      }).then(asPath),
    saveDialog: (options) =>
      op("dialog_save", {
        title: options.title,
        filters: options.filters ?? [],
        defaultPath: options.defaultPath ?? null,
      }).then(asPath),
    message: (options) =>
      op("message", {
        title: options.title,
        message: options.message,
        kind: options.kind ?? "info",
        buttons: options.buttons ?? "ok",
      }).then((answer) => answer === true),
    setZoom: (factor) => op("set_zoom", { factor }).then(() => undefined),
    // The window runs the page's window.print() itself, with the page setup turned as asked:
    // WebKitGTK's own dialog ignores the @page size.
    print: (options) => op("print", { orientation: options?.orientation ?? null }).then(() => undefined),
  };
}

function asPath(answer: unknown): string | null {
  return typeof answer === "string" && answer !== "" ? answer : null;
}

export interface LoopbackHost {
  fetch: typeof fetch;
  prompt(message: string, defaultValue?: string): string | null;
  confirm(message: string): boolean;
  alert(message: string): void;
  print(): void;
  /** The element whose CSS zoom stands in for the web view's zoom. */
  zoomTarget: { style: { zoom: string } };
  /** The question before a save replaces a file, in the interface's language. */
  replaceQuestion(name: string, folder: string): string;
  /** Told when the front stops answering this page (gone, or started again with a new token) and when it answers again. */
  connection?: { lost(): void; restored(): void };
}

/** What the front makes of a path typed into the save prompt. */
interface SaveTarget {
  path: string;
  replaces: boolean;
}

export function createLoopbackShell(host: LoopbackHost, token: string): Shell {
  const dialogText = (title: string, message: string) => (title ? `${title}\n\n${message}` : message);
  const send = (url: string, args: object) =>
    host.fetch(url, {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Quillory-Token": token },
      body: JSON.stringify(args),
    });
  // A front started again has a new token and refuses this page's; any answer
  // of a command (its value, its error, "unknown command") shows it is there.
  const noteAnswer = (status: number) => {
    if (status === 403) host.connection?.lost();
    else if (status === 200 || status === 400 || status === 404) host.connection?.restored();
  };
  // One request can fail on its own (dropped on the way, cut off by the
  // browser); the front is gone only when a plain read goes unanswered too.
  // The caller's error waits for the verdict, so the notice and the error
  // line never disagree.
  const checkFront = async () => {
    try {
      noteAnswer((await send("/invoke/get_app_settings", {})).status);
    } catch {
      host.connection?.lost();
    }
  };
  const post = async <T>(url: string, args: object): Promise<T> => {
    let response: Response;
    try {
      response = await send(url, args);
    } catch (error) {
      await checkFront();
      throw error;
    }
    const text = await response.text();
    noteAnswer(response.status);
    if (response.status === 200) return (text === "" ? null : JSON.parse(text)) as T;
    // 400 carries the command's error value, 404 a text naming the unknown
    // command; anything else (a bad token, a server that is not ours) has no
    // error value of its own, so it is described by its status.
    throw parseJson(text) ?? `${response.status} ${response.statusText}`.trim();
  };
  return {
    invoke: <T>(cmd: string, args: Record<string, unknown>) => post<T>(`/invoke/${encodeURIComponent(cmd)}`, args),
    openDialog: async (options) => asPath(host.prompt(options.title, options.defaultPath ?? "")),
    // As the desktop's save dialog: a name typed without the extension of the only filter gets it,
    // and a file that is there already is replaced only when the user says so.
    saveDialog: async (options) => {
      const typed = asPath(host.prompt(options.title, options.defaultPath ?? ""));
      if (typed === null) return null;
      const filters = options.filters ?? [];
      const target = await post<SaveTarget>("/dialog/save-target", {
        path: typed,
        extensions: filters.length === 1 ? filters[0].extensions : [],
        folder: proposedFolder(options.defaultPath),
      });
      if (!target.replaces) return target.path;
      const cut = target.path.lastIndexOf("/");
      const question = host.replaceQuestion(target.path.slice(cut + 1), cut > 0 ? target.path.slice(0, cut) : "/");
      return host.confirm(dialogText(options.title, question)) ? target.path : null;
    },
    message: async (options) => {
      const text = dialogText(options.title, options.message);
      if ((options.buttons ?? "ok") === "ok") {
        host.alert(text);
        return true;
      }
      return host.confirm(text);
    },
    setZoom: async (factor) => {
      host.zoomTarget.style.zoom = String(factor);
    },
    // Chromium honours the page's @page size itself; window.print() returns once its dialog closes.
    print: async () => host.print(),
  };
}

// The folder of the path the prompt proposed, where a name typed without one is saved.
export function proposedFolder(defaultPath: string | undefined): string | null {
  if (!defaultPath?.startsWith("/")) return null;
  const cut = defaultPath.lastIndexOf("/");
  return cut === 0 ? "/" : defaultPath.slice(0, cut);
}

function parseJson(text: string): unknown {
  if (text === "") return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

/** Where a tab keeps the loopback front's token for its reloads. */
export const TOKEN_STORAGE_KEY = "quillory.token";

export interface TokenSource {
  location: { href: string };
  history: Pick<History, "replaceState" | "state">;
  /** The tab's session storage, or null where the browser refuses it. */
  storage: Pick<Storage, "getItem" | "setItem"> | null;
}

/**
 * The loopback front's token. The address the server printed carries it; once read, it is kept in
 * the tab's session storage and taken out of the address bar, so it does not stay in the browser's
 * history, and a reload finds it in the storage. Where the storage cannot keep it, the address
 * keeps it, so that reloads still work.
 */
export function takeToken({ location, history, storage }: TokenSource): string {
  const url = new URL(location.href);
  const fromAddress = url.searchParams.get("token");
  if (fromAddress === null) return storage?.getItem(TOKEN_STORAGE_KEY) ?? "";
  try {
    if (!storage) return fromAddress;
    storage.setItem(TOKEN_STORAGE_KEY, fromAddress);
  } catch {
    return fromAddress;
  }
  url.searchParams.delete("token");
  history.replaceState(history.state, "", url.pathname + url.search + url.hash);
  return fromAddress;
}

function sessionStorageOrNull(): Storage | null {
  try {
    return window.sessionStorage;
  } catch {
    return null;
  }
}

function detectShell(): Shell {
  const handler = window.webkit?.messageHandlers?.quillory;
  if (handler) return createDesktopShell(handler);
  const token = takeToken({ location: window.location, history: window.history, storage: sessionStorageOrNull() });
  return createLoopbackShell(
    {
      fetch: (input, init) => window.fetch(input, init),
      prompt: (message, defaultValue) => window.prompt(message, defaultValue),
      confirm: (message) => window.confirm(message),
      alert: (message) => window.alert(message),
      print: () => window.print(),
      zoomTarget: document.documentElement,
      replaceQuestion: (name, folder) => texts.t("dialog_replace_file", { name, folder }),
      connection,
    },
    token,
  );
}

let current: Shell | undefined;

/** The host of this page, chosen on first use. */
export function shell(): Shell {
  current ??= detectShell();
  return current;
}

export function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return shell().invoke<T>(cmd, args);
}
