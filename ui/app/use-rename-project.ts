// Renaming a project file, shared by the start screen's dialog and the
// settings screen: one call, its busy flag and its error line.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { getAppSettings, renameProject } from "../base/api/commands";
import { errorMessage } from "../base/api/errors";
import type { AppSettings, ProjectMeta } from "../base/api/types";

export interface RenameProject {
  /** Renames the file at `path`; resolves true once `onRenamed` has run, false on failure. */
  rename(path: string, title: string): Promise<boolean>;
  renaming: boolean;
  error: string | null;
  clearError(): void;
}

/** `onRenamed` receives the renamed project's meta and the settings read again afterwards. */
export function useRenameProject(onRenamed: (meta: ProjectMeta, settings: AppSettings) => void): RenameProject {
  const { t } = useTranslation();
  const [renaming, setRenaming] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const rename = async (path: string, title: string) => {
    setError(null);
    setRenaming(true);
    try {
      const meta = await renameProject(path, title);
      onRenamed(meta, await getAppSettings());
      return true;
    } catch (e) {
      setError(t("rename_failed", { error: errorMessage(e) }));
      return false;
    } finally {
      setRenaming(false);
    }
  };

  return { rename, renaming, error, clearError: () => setError(null) };
}
