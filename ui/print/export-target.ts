// Choosing where an export goes, and remembering the folder for the next one.
// Both dialogs start in the folder of the last export; the folder is stored
// before the export starts, and a failure to store it ends the export with a
// message instead of an export that would start somewhere unexpected next time.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { errorMessage } from "../base/api/errors";
import { useAppSettings } from "../base/api/read-hooks";
import { shell } from "../base/api/shell";
import { useSetPdfExportPath } from "../base/api/write-hooks";
import { ERROR_CLOSE_MS } from "./export-frame";
import { folderOf, proposedPath } from "./file-names";

export const PDF_FILTERS = [{ name: "PDF", extensions: ["pdf"] }];

export type TargetChoice = { kind: "file"; proposedName: string } | { kind: "folder" };

/**
 * Asks for the target file (proposing `proposedName` in the remembered folder)
 * or folder, remembers its folder and resolves with the chosen path; null
 * when the dialog was cancelled or the folder could not be remembered (the
 * failure then shows in `failure` for a few seconds).
 */
export function useExportTarget() {
  const { t } = useTranslation();
  const { data: settings } = useAppSettings();
  const setPdfExportPath = useSetPdfExportPath();
  const [failure, setFailure] = useState<string | null>(null);

  const choose = async (choice: TargetChoice): Promise<string | null> => {
    const remembered = settings?.pdf_export_path ?? null;
    const chosen =
      choice.kind === "file"
        ? await shell().saveDialog({
            title: t("bulk_export_pdf_save_title"),
            defaultPath: proposedPath(remembered, choice.proposedName),
            filters: PDF_FILTERS,
          })
        : await shell().openDialog({
            title: t("bulk_export_pdf_folder_title"),
            directory: true,
            defaultPath: remembered ?? undefined,
          });
    if (chosen === null) return null;
    const folder = choice.kind === "file" ? folderOf(chosen) : chosen;
    if (folder !== "") {
      try {
        await setPdfExportPath.mutateAsync(folder);
      } catch (error) {
        setFailure(t("bulk_export_pdf_failed", { error: errorMessage(error) }));
        setTimeout(() => setFailure(null), ERROR_CLOSE_MS);
        return null;
      }
    }
    return chosen;
  };

  return { choose, failure };
}
