// The cast as a spreadsheet: principals (role number, name, actor) or extras
// (role number, description, quantity, type). With autosave each row is saved
// as the user leaves it; without it (the setup wizard) the action button saves
// every filled row.

import { useQueryClient } from "@tanstack/react-query";
import { FileTextIcon } from "lucide-react";
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { BulkEditLayout } from "../grid/bulk-edit-layout";
import type { GridColumn } from "../grid/grid-columns";
import type { CellChange } from "../grid/grid-rows";
import { incrementTrailingNumber } from "../grid/increment-trailing-number";
import { SpreadsheetGrid } from "../grid/spreadsheet-grid";
import type { RestoredRow } from "../grid/unsaved-rows";
import { useBulkTable } from "../grid/use-bulk-table";
import { deleteCharacter, upsertCharacter } from "../base/api/commands";
import { errorMessage } from "../base/api/errors";
import { reads } from "../base/api/read-hooks";
import type { Character } from "../base/api/types";
import { registerFlush } from "../base/api/pending-writes";
import { invalidateTableWrite } from "../base/api/write-hooks";
import { ConfirmDeleteDialog } from "../base/kit/confirm-delete-dialog";
import { type CastKind, castColumnIndex, columnsOf, isRowFilled } from "./character-columns";
import { type CastErrorLine, createCharacterSaver } from "./character-table-saver";
import { ExtraTypeCell } from "./extra-type-cell";

export interface CharacterBulkTableProps {
  type: CastKind;
  title?: string;
  subtitle?: string;
  actionLabel?: string;
  onBack?(): void;
  backLabel?: string;
  /** Text rows in column order. */
  initialRows?: readonly (readonly string[])[];
  /** Record ids of the initial rows, in the same order. */
  initialIds?: readonly (number | null)[];
  minRows?: number;
  autoSave?: boolean;
  onComplete?(): void;
  onNavigateToContinuity?(characterId: number): void;
  /** Failures of saves an earlier table of the same list made after it was gone. */
  earlierFailures?: readonly string[];
  /** Rows an earlier table of the list could not save, laid over the initial rows: they start unsaved, with their errors. */
  restoredRows?: readonly RestoredRow[];
}

/** The name under which the tables of one cast list register their saves. */
export const castListName = (kind: CastKind) => `characters:${kind}`;

export function CharacterBulkTable({
  type,
  title,
  subtitle,
  actionLabel,
  onBack,
  backLabel,
  initialRows,
  initialIds,
  minRows = 20,
  autoSave = true,
  onComplete,
  onNavigateToContinuity,
  earlierFailures,
  restoredRows,
}: CharacterBulkTableProps) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const models = columnsOf(type);
  const nameColumn = models[castColumnIndex(type, "name")];

  const formatLine = ({ row, error }: CastErrorLine): string => {
    const rowError = (text: string) => (row === null ? text : t("setup_row_error", { row: row + 1, error: text }));
    if (error.kind === "failed") return rowError(t("setup_save_failed", { error: errorMessage(error.error) }));
    if (error.problem.kind === "type") return rowError(t("setup_type_error"));
    return rowError(t("setup_name_required", { column: t(nameColumn.tKey) }));
  };

  const table = useBulkTable({
    list: castListName(type),
    numCols: models.length,
    minRows,
    initialTextRows: initialRows,
    initialRecordIds: initialIds,
    restoredRows,
    autoSave,
    registerFlush,
    formatLine,
    earlierFailures,
    onComplete,
    createSaver: (store, queue, onErrorsChange) => {
      const listKey = type === "principals" ? reads.principals.queryKey : reads.extras.queryKey;
      return createCharacterSaver({
        kind: type,
        store,
        queue,
        autoSave,
        upsert: upsertCharacter,
        remove: deleteCharacter,
        invalidate: () => invalidateTableWrite(queryClient, "characterRow"),
        cachedRecord: (id) => queryClient.getQueryData<Character[]>(listKey)?.find((c) => c.id === id),
        onErrorsChange,
      });
    },
  });
  const { rows, saver } = table;
  const { textRows, recordIds } = rows;
  const filledCount = useMemo(() => textRows.filter((cells) => isRowFilled(type, cells)).length, [textRows, type]);

  const setCell = ({ row, col, value }: CellChange) => {
    table.markEdited();
    if (rows.getTextRows()[row]?.[col] !== value) rows.updateRow(row, (cells) => (cells[col] = value));
    rows.markDirty(row);
  };

  const onBatchChange = ({ changes }: { changes: CellChange[] }) => {
    table.markEdited();
    const changed = [...new Set(changes.map((change) => change.row))];
    for (const row of changed) rows.markDirty(row);
    rows.applyTextChanges(changes);
    if (autoSave) saver.saveRows(changed);
  };

  const roleAt = castColumnIndex(type, "role");
  const columns: GridColumn[] = models.map((model, col) => ({
    key: model.key,
    header: t(model.tKey),
    width: model.width,
    suggest:
      model.key === "role"
        ? ({ above }) => (above ? incrementTrailingNumber(above[roleAt] ?? "") : undefined)
        : undefined,
    renderCell:
      model.key === "type"
        ? ({ row, value }) => <ExtraTypeCell value={value} onChange={(next) => setCell({ row, col, value: next })} />
        : undefined,
  }));

  return (
    <BulkEditLayout
      title={title}
      subtitle={subtitle}
      filledCount={filledCount}
      actionLabel={actionLabel}
      isSaving={table.saving}
      onSave={table.saveAll}
      onBack={onBack}
      backLabel={backLabel}
      errors={table.errorLines}
    >
      <SpreadsheetGrid
        gridRef={table.gridRef}
        label={title}
        columns={columns}
        rows={textRows}
        minRows={minRows}
        onRowChange={setCell}
        onBatchChange={onBatchChange}
        onAddRow={rows.addRow}
        onDeleteRow={table.onDeleteRow}
        onPasteProblem={table.onPasteProblem}
        onRowBlur={autoSave ? ({ row }) => void saver.saveRow(row) : undefined}
        renderRowNumber={
          onNavigateToContinuity
            ? ({ row }) => {
                const id = recordIds[row] ?? null;
                if (id === null) return row + 1;
                return (
                  <button
                    type="button"
                    tabIndex={-1}
                    title={t("continuity_title")}
                    onClick={() => onNavigateToContinuity(id)}
                    className="inline-flex items-center gap-0.5 rounded px-0.5 hover:bg-muted hover:text-foreground [&_svg]:size-3"
                  >
                    {row + 1}
                    <FileTextIcon />
                  </button>
                );
              }
            : undefined
        }
        // A row's number shows its continuity button once the row has a record: only that row
        // draws again when a save gives it one, not every row shown.
        extraRowData={onNavigateToContinuity ? recordIds : undefined}
      />
      <ConfirmDeleteDialog
        open={table.deleteQuestion.open}
        onOpenChange={table.deleteQuestion.onOpenChange}
        title={t("char_delete_title")}
        onConfirm={table.deleteQuestion.onConfirm}
      >
        {t("char_delete_body", { name: table.deleteQuestion.name })}
      </ConfirmDeleteDialog>
    </BulkEditLayout>
  );
}
