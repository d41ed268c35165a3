// The dialog of a bulk export: which principals, one PDF or one per character,
// print or PDF, which episodes, and the affixes of separate file names.

import { FileTextIcon, LayersIcon, XIcon } from "lucide-react";
import { type ReactNode, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { CharacterMultiPicker } from "../shared/character-multi-picker";
import { toggled } from "../shared/episode-filter";
import { usePrincipals } from "../base/api/read-hooks";
import { Button } from "../base/kit/button";
import { ChoiceGroup } from "../base/kit/choice-group";
import { Dialog, DialogContent, DialogHeader, DialogTitle } from "../base/kit/dialog";
import { ErrorLine, Form, FormActions } from "../base/kit/form";
import { Input } from "../base/kit/input";
import { type ExportMode, exportFileName, type LayoutType } from "./file-names";

export type ExportTarget = "print" | "pdf";

export interface Affixes {
  prefix: string;
  suffix: string;
}

export interface BulkExportDialogProps {
  layoutType: LayoutType;
  availableEpisodes?: readonly string[];
  initialPrefix?: string;
  initialSuffix?: string;
  /** Why the last export could not start (shown inside the dialog, which hides the page behind it). */
  error?: string | null;
  onClose: () => void;
  onExport: (
    selectedIds: number[],
    mode: ExportMode,
    episodes: ReadonlySet<string>,
    target: ExportTarget,
    affixes: Affixes,
  ) => void;
}

const PRINCIPAL_ONLY = ["principal"] as const;

export function BulkExportDialog({
  layoutType,
  availableEpisodes = [],
  initialPrefix = "",
  initialSuffix = "",
  error = null,
  onClose,
  onExport,
}: BulkExportDialogProps) {
  const { t } = useTranslation();
  const { data: principals = [] } = usePrincipals();
  const [selectedIds, setSelectedIds] = useState<number[]>([]);
  const [mode, setMode] = useState<ExportMode>("combined");
  const [target, setTarget] = useState<ExportTarget>("print");
  const [episodes, setEpisodes] = useState<ReadonlySet<string>>(new Set());
  const [prefix, setPrefix] = useState(initialPrefix);
  const [suffix, setSuffix] = useState(initialSuffix);
  const prefixId = useId();
  const suffixId = useId();

  const first = principals.find((character) => character.id === selectedIds[0]);
  const preview = exportFileName({
    layoutType,
    mode: "separate",
    charName: first?.character_name ?? "CharacterName",
    charRole: first?.role_number ?? null,
    prefix,
    suffix,
  });
  const Icon = layoutType === "list" ? FileTextIcon : LayersIcon;
  const submit = () => {
    if (selectedIds.length > 0) onExport(selectedIds, mode, episodes, target, { prefix, suffix });
  };

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="w-[min(92vw,36rem)] max-w-[32rem]" data-testid="bulk-export-dialog">
        <DialogHeader>
          <DialogTitle className="flex items-center gap-2">
            <Icon className="size-4" />
            {t(layoutType === "list" ? "bulk_export_continuity_title" : "bulk_export_sheet_title")}
          </DialogTitle>
        </DialogHeader>

        {/* Its parts stay the dialog's own rows. */}
        <Form className="contents" onSubmit={submit} onCancel={onClose}>
          <DialogSection label={t("bulk_export_select_characters")}>
            {/* Four rows of chips at most, and always whole rows: a row is 1.5rem high with 0.375rem
                between rows, and the padding above and below is that same gap, so scrolling that
                stops at a row's top (the end included) shows whole rows only. */}
            <div
              className="max-h-[calc(7.875rem+2px)] min-h-10 snap-y snap-mandatory overflow-auto scroll-pt-1.5 rounded-md border px-2 py-1.5 [&_[data-slot=character-badge]]:snap-start [&_button]:snap-start"
              data-testid="bulk-export-chosen"
            >
              <CharacterMultiPicker
                allCharacters={principals}
                selectedIds={selectedIds}
                allowedTypes={PRINCIPAL_ONLY}
                onAdd={(id) => setSelectedIds((ids) => (ids.includes(id) ? ids : [...ids, id]))}
                onRemove={(id) => setSelectedIds((ids) => ids.filter((other) => other !== id))}
                onSelectAll={() => setSelectedIds(principals.map((character) => character.id))}
              />
            </div>
          </DialogSection>

          <DialogSection label={t("bulk_export_output")}>
            <div>
              <ChoiceGroup<ExportMode>
                label={t("bulk_export_output")}
                value={mode}
                onChange={setMode}
                choices={[
                  { value: "combined", label: t("bulk_export_combined") },
                  { value: "separate", label: t("bulk_export_separate") },
                ]}
              />
            </div>
          </DialogSection>

          <DialogSection label={t("bulk_export_target")}>
            <div>
              <ChoiceGroup<ExportTarget>
                label={t("bulk_export_target")}
                value={target}
                onChange={setTarget}
                choices={[
                  { value: "print", label: t("bulk_export_target_print") },
                  { value: "pdf", label: t("bulk_export_target_pdf") },
                ]}
              />
            </div>
            {target === "pdf" && mode === "combined" && (
              <p className="text-xs text-muted-foreground">{t("bulk_export_pdf_path_note")}</p>
            )}
          </DialogSection>

          {target === "pdf" && mode === "separate" && (
            <DialogSection label={t("bulk_export_affix_label")}>
              <div className="grid grid-cols-2 gap-2">
                <label className="grid gap-1 text-xs text-muted-foreground" htmlFor={prefixId}>
                  {t("bulk_export_affix_prefix")}
                  <Input
                    id={prefixId}
                    className="font-mono text-xs"
                    placeholder="PROJ_"
                    value={prefix}
                    onChange={(event) => setPrefix(event.target.value)}
                  />
                </label>
                <label className="grid gap-1 text-xs text-muted-foreground" htmlFor={suffixId}>
                  {t("bulk_export_affix_suffix")}
                  <Input
                    id={suffixId}
                    className="font-mono text-xs"
                    placeholder="_v1"
                    value={suffix}
                    onChange={(event) => setSuffix(event.target.value)}
                  />
                </label>
              </div>
              <p className="truncate font-mono text-xs text-muted-foreground" data-testid="bulk-export-preview">
                {t("bulk_export_affix_preview")} {preview}
              </p>
            </DialogSection>
          )}

          {availableEpisodes.length > 0 && (
            <DialogSection label={t("scenes_filter_episodes")}>
              <div className="flex flex-wrap gap-1" role="group" aria-label={t("scenes_filter_episodes")}>
                {availableEpisodes.map((episode) => {
                  const selected = episodes.has(episode);
                  return (
                    <Button
                      key={episode}
                      type="button"
                      size="xs"
                      variant={selected ? "default" : "outline"}
                      aria-pressed={selected}
                      onClick={() => setEpisodes((set) => toggled(set, episode))}
                    >
                      {episode}
                    </Button>
                  );
                })}
                {episodes.size > 0 && (
                  <Button type="button" size="xs" variant="ghost" onClick={() => setEpisodes(new Set())}>
                    <XIcon />
                    {t("scenes_filter_clear")}
                  </Button>
                )}
              </div>
            </DialogSection>
          )}

          {error && <ErrorLine>{error}</ErrorLine>}

          <FormActions
            onCancel={onClose}
            submitLabel={selectedIds.length > 0 ? `${t("bulk_export_export")} (${selectedIds.length})` : t("bulk_export_export")}
            submitDisabled={selectedIds.length === 0}
          />
        </Form>
      </DialogContent>
    </Dialog>
  );
}

/** One part of the dialog under its heading. */
function DialogSection({ label, children }: { label: string; children: ReactNode }) {
  return (
    <section className="grid gap-1.5">
      <span className="text-sm font-medium">{label}</span>
      {children}
    </section>
  );
}
