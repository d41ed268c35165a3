// One fresh backend per test: `quillory-serve` on a free port with its own data
// directory, a folder for the test's project files, and the page opened on the
// server's URL. The native file dialogs arrive in the browser as
// window.prompt / confirm / alert; a test queues the answers it wants to give.

import { type ChildProcess, spawn } from "node:child_process";
import fs from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { type Dialog, expect, type Page, test as base } from "@playwright/test";

const here = path.dirname(fileURLToPath(import.meta.url));
const serveBinary = path.resolve(here, "..", process.env.QUILLORY_SERVE ?? "../build/app/quillory-serve");
const READY_LINE = /^Quillory serving at (http:\/\/127\.0\.0\.1:\d+\/\?token=\S+)$/m;

export interface Settings {
  last_opened_path: string | null;
  recent_projects: { path: string; title: string; last_opened_at: string }[];
  pdf_export_path: string | null;
  ui_zoom: number | null;
}

export interface Server {
  url: string;
  dataDir: string;
  /** A folder for the test's project files. */
  projectsDir: string;
  project(fileName: string): string;
  /** settings.json as the backend wrote it, or null before its first write. */
  readSettings(): Promise<Settings | null>;
  /** Replaces settings.json; the backend reads it afresh for every command. */
  writeSettings(content: Partial<Settings> | string): Promise<void>;
  /** Calls a command directly, for setting up data that is not what the test is about. */
  invoke<T>(command: string, args?: object): Promise<T>;
  /** Stops the server, as a crash would; the page is left as it is. */
  stop(): Promise<void>;
  /** Stops the server and starts it again on the same port and data, with a new token; answers the new address. */
  restart(): Promise<string>;
}

export interface SeenDialog {
  type: string;
  message: string;
  defaultValue: string;
}

export interface Dialogs {
  /** The next prompt (a file dialog) is answered with this path; null cancels it. */
  answerPrompt(answer: string | null): void;
  /**
   * The next question (a confirm, or the browser's "leave this page?") is
   * answered with this: true for OK or Leave, false for Cancel or Stay.
   * Unanswered questions are accepted.
   */
  answerQuestion(answer: boolean): void;
  seen: SeenDialog[];
}

async function startServer(dataDir: string, port = 0): Promise<{ child: ChildProcess; url: string }> {
  const child = spawn(serveBinary, ["--port", String(port), "--data-dir", dataDir], { stdio: ["ignore", "pipe", "pipe"] });
  let stderr = "";
  child.stderr!.on("data", (chunk) => (stderr += chunk));
  const url = await new Promise<string>((resolve, reject) => {
    let out = "";
    const timer = setTimeout(() => reject(new Error(`no ready line from ${serveBinary}\n${out}${stderr}`)), 30_000);
    child.stdout!.on("data", (chunk) => {
      out += chunk;
      const match = READY_LINE.exec(out);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    child.once("error", (error) => {
      clearTimeout(timer);
      reject(new Error(`cannot start ${serveBinary}: ${error.message}`));
    });
    child.once("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`${serveBinary} ended with ${code} before it was ready\n${stderr}`));
    });
  });
  return { child, url };
}

async function stopServer(child: ChildProcess) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once("exit", resolve));
  child.kill("SIGTERM");
  const timer = setTimeout(() => child.kill("SIGKILL"), 3_000);
  await exited;
  clearTimeout(timer);
}

export const test = base.extend<{ server: Server; dialogs: Dialogs; app: Page }>({
  server: async ({}, use) => {
    const root = await fs.mkdtemp(path.join(os.tmpdir(), "quillory-e2e-"));
    const dataDir = path.join(root, "data");
    const projectsDir = path.join(root, "projects");
    await fs.mkdir(projectsDir);
    let { child, url } = await startServer(dataDir);
    const settingsFile = path.join(dataDir, "settings.json");
    let token = new URL(url).searchParams.get("token")!;
    try {
      await use({
        url,
        dataDir,
        projectsDir,
        project: (fileName) => path.join(projectsDir, fileName),
        readSettings: async () => {
          try {
            return JSON.parse(await fs.readFile(settingsFile, "utf8")) as Settings;
          } catch (error) {
            if ((error as NodeJS.ErrnoException).code === "ENOENT") return null;
            throw error;
          }
        },
        writeSettings: async (content) => {
          await fs.mkdir(dataDir, { recursive: true });
          const text =
            typeof content === "string"
              ? content
              : JSON.stringify(
                  { last_opened_path: null, recent_projects: [], pdf_export_path: null, ui_zoom: null, ...content },
                  null,
                  2,
                );
          await fs.writeFile(settingsFile, text);
        },
        invoke: async <T>(command: string, args: object = {}) => {
          const response = await fetch(new URL(`/invoke/${command}`, url), {
            method: "POST",
            headers: { "Content-Type": "application/json", "X-Quillory-Token": token },
            body: JSON.stringify(args),
          });
          const body = await response.text();
          if (!response.ok) throw new Error(`${command}: ${response.status} ${body}`);
          return (body === "" ? null : JSON.parse(body)) as T;
        },
        stop: () => stopServer(child),
        restart: async () => {
          await stopServer(child);
          ({ child, url } = await startServer(dataDir, Number(new URL(url).port)));
          token = new URL(url).searchParams.get("token")!;
          return url;
        },
      });
    } finally {
      await stopServer(child);
      await fs.rm(root, { recursive: true, force: true });
    }
  },

  dialogs: async ({ page }, use) => {
    const answers: (string | null)[] = [];
    const questions: boolean[] = [];
    const seen: SeenDialog[] = [];
    const onDialog = async (dialog: Dialog) => {
      seen.push({ type: dialog.type(), message: dialog.message(), defaultValue: dialog.defaultValue() });
      if (dialog.type() === "confirm" || dialog.type() === "beforeunload") {
        return (questions.shift() ?? true) ? dialog.accept() : dialog.dismiss();
      }
      if (dialog.type() !== "prompt") return dialog.accept();
      const answer = answers.shift();
      // An unexpected prompt is cancelled, as a user would who did not mean to open it.
      if (answer === undefined || answer === null) return dialog.dismiss();
      return dialog.accept(answer);
    };
    page.on("dialog", onDialog);
    await use({
      answerPrompt: (answer) => void answers.push(answer),
      answerQuestion: (answer) => void questions.push(answer),
      seen,
    });
    page.off("dialog", onDialog);
  },

  // The page on the server's URL, past the loading screen.
  app: async ({ page, server, dialogs }, use) => {
    void dialogs;
    await openApp(page, server);
    await use(page);
  },
});

/** Loads (or reloads) the interface and waits until the start-up sequence has shown a screen. */
export async function openApp(page: Page, server: Server) {
  await page.goto(server.url);
  await expect(page.locator("#root > *")).toHaveCount(1);
  await expect(page.getByTestId("loading-screen")).toHaveCount(0);
}

export { expect };
