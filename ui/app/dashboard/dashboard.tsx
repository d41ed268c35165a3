// The start screen: open or create a project file, or work with the recent
// ones. Every action reads the settings again before it dispatches, so the
// recent list always shows what the backend recorded.

import { CopyIcon, FolderOpenIcon, PencilIcon, PlusIcon } from "lucide-react";
import { useState } from "react";
import { flushSync } from "react-dom";
import { useTranslation } from "react-i18next";
import {
  createProject,
  duplicateProjectFile,
  getAppSettings,
  openProject,
  removeRecentProject,
} from "../../base/api/commands";
import { errorMessage } from "../../base/api/errors";
import { type FileFilter, shell } from "../../base/api/shell";
import type { AppSettings, RecentProject } from "../../base/api/types";
import type { AppDispatch } from "../app-state";
import { useRenameProject } from "../use-rename-project";
import { Button } from "../../base/kit/button";
import { Dialog, DialogContent, DialogHeader, DialogTitle } from "../../base/kit/dialog";
import { ErrorLine, Form, FormActions } from "../../base/kit/form";
import { Input } from "../../base/kit/input";
import { LanguageToggle } from "../language-toggle";
import { duplicateDefaultPath, titleFromPath } from "./project-paths";

interface DashboardProps {
  settings: AppSettings;
  dispatch: AppDispatch;
}

interface RenameTarget {
  path: string;
  title: string;
}

export function Dashboard({ settings, dispatch }: DashboardProps) {
  const { t } = useTranslation();
  const [error, setError] = useState<string | null>(null);
  const [renameTarget, setRenameTarget] = useState<RenameTarget | null>(null);

  const filters: FileFilter[] = [{ name: t("dashboard_db_filter"), extensions: ["db"] }];

  // The project's screen is drawn in the same task as the last answer it waits for: keys typed
  // right after the file dialog (which the desktop window holds until the page goes quiet) then
  // reach that screen, not this one.
  const open = async (path: string) => {
    const meta = await openProject(path);
    const fresh = await getAppSettings();
    flushSync(() => dispatch({ type: "OPEN_SUCCESS", settings: fresh, meta }));
  };

  const onOpen = async () => {
    setError(null);
    const path = await shell().openDialog({ title: t("dashboard_open_dialog"), filters, directory: false });
    if (!path) return;
    try {
      await open(path);
    } catch (e) {
      setError(t("dashboard_open_failed", { error: errorMessage(e) }));
    }
  };

  const onNew = async () => {
    setError(null);
    const path = await shell().saveDialog({ title: t("dashboard_new_dialog"), filters });
    if (!path) return;
    try {
      const meta = await createProject(path, titleFromPath(path));
      const fresh = await getAppSettings();
      flushSync(() => dispatch({ type: "CREATE_SUCCESS", settings: fresh, meta }));
    } catch (e) {
      setError(t("dashboard_create_failed", { error: errorMessage(e) }));
    }
  };

  const onOpenRecent = async (project: RecentProject) => {
    setError(null);
    try {
      await open(project.path);
    } catch (e) {
      setError(t("dashboard_open_failed", { error: errorMessage(e) }));
      // A project that cannot be opened leaves the list; the message stays.
      try {
        await removeRecentProject(project.path);
        dispatch({ type: "SETTINGS_LOADED", settings: await getAppSettings() });
      } catch {
        // the card stays
      }
    }
  };

  const onDuplicate = async (project: RecentProject) => {
    setError(null);
    const path = await shell().saveDialog({
      title: t("dashboard_duplicate_dialog"),
      filters,
      defaultPath: duplicateDefaultPath(project.path, project.title),
    });
    if (!path) return;
    try {
      await duplicateProjectFile(project.path, path, titleFromPath(path));
      dispatch({ type: "SETTINGS_LOADED", settings: await getAppSettings() });
    } catch (e) {
      setError(t("dashboard_duplicate_failed", { error: errorMessage(e) }));
    }
  };

  const recent = settings.recent_projects;

  return (
    <div className="flex min-h-full flex-col bg-background text-foreground">
      <header className="flex h-12 shrink-0 items-center justify-end border-b px-4">
        <LanguageToggle />
      </header>

      <main className="flex flex-1 flex-col items-center px-6 pt-[12vh] pb-12">
        <div className="w-full max-w-4xl">
          <div className="flex flex-col items-center text-center">
            <h1 className="font-heading text-3xl font-semibold tracking-tight">{t("dashboard_heading")}</h1>
            <p className="mt-2 text-sm text-muted-foreground">{t("dashboard_subtitle")}</p>
          </div>

          <div className="mt-8 flex justify-center gap-3">
            <Button size="lg" className="px-4" onClick={() => void onOpen()}>
              <FolderOpenIcon />
              {t("dashboard_open")}
            </Button>
            <Button size="lg" variant="secondary" className="px-4" onClick={() => void onNew()}>
              <PlusIcon />
              {t("dashboard_new")}
            </Button>
          </div>

          {error && <ErrorLine className="mt-4 text-center">{error}</ErrorLine>}

          {recent.length > 0 && (
            <section className="mt-14">
              <h2 className="mb-3 text-xs font-medium tracking-wide text-muted-foreground">{t("dashboard_recent")}</h2>
              <ul className="grid grid-cols-2 gap-3 sm:grid-cols-4">
                {recent.map((project) => (
                  <RecentCard
                    key={project.path}
                    project={project}
                    onOpen={() => void onOpenRecent(project)}
                    onDuplicate={() => void onDuplicate(project)}
                    onRename={() => setRenameTarget({ path: project.path, title: project.title })}
                  />
                ))}
              </ul>
            </section>
          )}
        </div>
      </main>

      <RenameDialog target={renameTarget} onClose={() => setRenameTarget(null)} dispatch={dispatch} />
    </div>
  );
}

interface RecentCardProps {
  project: RecentProject;
  onOpen: () => void;
  onDuplicate: () => void;
  onRename: () => void;
}

function RecentCard({ project, onOpen, onDuplicate, onRename }: RecentCardProps) {
  const { t } = useTranslation();
  return (
    <li className="group relative" data-testid="recent-project">
      <button
        type="button"
        onClick={onOpen}
        className="flex h-full min-h-[100px] w-full flex-col justify-between gap-3 rounded-xl border bg-surface p-3.5 text-left transition-colors outline-none hover:border-ring/60 hover:bg-surface-raised focus-visible:border-ring focus-visible:ring-3 focus-visible:ring-ring/50"
      >
        <span className="line-clamp-2 pr-14 text-sm leading-snug font-semibold break-words">{project.title}</span>
        <span className="block truncate text-[11px] text-muted-foreground" title={project.path}>
          {project.path}
        </span>
      </button>
      {/* Siblings of the card, not children: a button inside a button is not allowed, and these must not open the project. */}
      <div className="absolute top-2 right-2 flex gap-0.5 opacity-0 transition-opacity group-hover:opacity-100 group-has-[:focus-visible]:opacity-100">
        <Button
          variant="ghost"
          size="icon-xs"
          title={t("dashboard_rename")}
          aria-label={t("dashboard_rename")}
          onClick={onRename}
        >
          <PencilIcon />
        </Button>
        <Button
          variant="ghost"
          size="icon-xs"
          title={t("dashboard_duplicate")}
          aria-label={t("dashboard_duplicate")}
          onClick={onDuplicate}
        >
          <CopyIcon />
        </Button>
      </div>
    </li>
  );
}

interface RenameDialogProps {
  target: RenameTarget | null;
  onClose: () => void;
  dispatch: AppDispatch;
}

function RenameDialog({ target, onClose, dispatch }: RenameDialogProps) {
  return (
    <Dialog open={target !== null} onOpenChange={(open) => !open && onClose()}>
      {/* Keyed by the card, so that the form starts from that card's title every time it opens. */}
      {target && <RenameForm key={target.path} target={target} onDone={onClose} dispatch={dispatch} />}
    </Dialog>
  );
}

function RenameForm({ target, onDone, dispatch }: { target: RenameTarget; onDone: () => void; dispatch: AppDispatch }) {
  const { t } = useTranslation();
  const [text, setText] = useState(target.title);
  const { rename, renaming, error: renameError, clearError } = useRenameProject((_meta, settings) =>
    dispatch({ type: "SETTINGS_LOADED", settings }),
  );
  const trimmed = text.trim();

  const submit = async () => {
    if (trimmed === "" || renaming) return;
    if (await rename(target.path, trimmed)) onDone();
  };

  // Escape is the dialog's own: it closes it before the form sees the key.
  return (
    <DialogContent aria-describedby={undefined}>
      <DialogHeader>
        <DialogTitle>{t("dashboard_rename_dialog")}</DialogTitle>
      </DialogHeader>
      <Form className="grid gap-4" onSubmit={() => void submit()} onCancel={onDone}>
        <div className="grid gap-2">
          <Input
            autoFocus
            value={text}
            disabled={renaming}
            aria-label={t("settings_project_name")}
            aria-invalid={renameError ? true : undefined}
            onChange={(event) => {
              setText(event.target.value);
              clearError();
            }}
          />
          {renameError && <ErrorLine>{renameError}</ErrorLine>}
        </div>
        <FormActions
          onCancel={onDone}
          submitLabel={t("settings_rename_save")}
          submitDisabled={trimmed === "" || trimmed === target.title}
          busy={renaming}
        />
      </Form>
    </DialogContent>
  );
}
