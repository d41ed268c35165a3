// The cast as a spreadsheet: principals (role number, name, actor) or extras
// (role number, description, quantity, type). With autosave each row is saved
// as the user leaves it; without it (the setup wizard) the action button saves
// every filled row.

import { useQueryClient } from "@tanstack/react-query";
import { FileTextIcon } from "lucide-react";
import { useMemo, useReducer, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { BulkEditLayout } from "../grid/bulk-edit-layout";
import type { CellChange } from "../grid/grid-rows";
import { incrementTrailingNumber } from "../grid/increment-trailing-number";
import { createSaveQueue } from "../grid/save-queue";
import { type GridHandle, SpreadsheetGrid } from "../grid/spreadsheet-grid";
import { useFlushOnLeave } from "../grid/use-flush-on-leave";
import { useGridRows } from "../grid/use-grid-rows";
import { deleteCharacter, upsertCharacter } from "../shell/api/commands";
import { errorMessage } from "../shell/api/errors";
import { queryKeys } from "../shell/api/query-keys";
import type { Character } from "../shell/api/types";
import { ConfirmDeleteDialog } from "../shell/kit/confirm-delete-dialog";
import { type CastKind, columnsOf, isRowFilled, ROLE_COL, TYPE_COL } from "./character-columns";
import { createCharacterSaver, type PendingDelete } from "./character-table-saver";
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
}: CharacterBulkTableProps) {
  const { t, i18n } = useTranslation();
  const queryClient = useQueryClient();
  const columns = columnsOf(type);
  const rows = useGridRows({
    numCols: columns.length,
    minRows,
    initialTextRows: initialRows,
    initialRecordIds: initialIds,
  });
  const gridRef = useRef<GridHandle>(null);
  // Set by the flush before the project or the window closes, cleared by any edit after it.
  const [, errorsChanged] = useReducer((n: number) => n + 1, 0);
  const [saving, setSaving] = useState(false);
  const [pendingDelete, setPendingDelete] = useState<PendingDelete | null>(null);
  // The closing dialog keeps its name while it fades out.
  const shownDelete = useRef<PendingDelete | null>(null);
  if (pendingDelete) shownDelete.current = pendingDelete;

  const [{ queue, saver }] = useState(() => {
    const queue = createSaveQueue();
    const listKey = type === "principals" ? queryKeys.principals : queryKeys.extras;
    const saver = createCharacterSaver({
      kind: type,
      store: rows.store,
      queue,
      autoSave,
      upsert: upsertCharacter,
      remove: deleteCharacter,
      invalidate: () => queryClient.invalidateQueries({ queryKey: queryKeys.characters }),
      cachedRecord: (id) => queryClient.getQueryData<Character[]>(listKey)?.find((c) => c.id === id),
      onErrorsChange: errorsChanged,
    });
    return { queue, saver };
  });

  const flushedForClose = useFlushOnLeave({
    enabled: autoSave,
    list: castListName(type),
    queue,
    gridRef,
    flushDirtyRows: saver.flushDirtyRows,
    failureText: (error: unknown) => t("setup_save_failed", { error: errorMessage(error) }),
  });

  const headers = useMemo(() => columns.map((column) => t(column.tKey)), [columns, t, i18n.language]);
  const widths = useMemo(() => columns.map((column) => column.width), [columns]);
  const { textRows, recordIds } = rows;
  const renderContext = useMemo(() => ({ textRows, recordIds }), [textRows, recordIds]);
  const filledCount = useMemo(() => textRows.filter(isRowFilled).length, [textRows]);

  const setCell = (row: number, col: number, value: string) => {
    flushedForClose.current = false;
    if (rows.getTextRows()[row]?.[col] !== value) rows.updateRow(row, (cells) => (cells[col] = value));
    rows.markDirty(row);
  };

  const onBatchChange = (changes: CellChange[]) => {
    flushedForClose.current = false;
    const changed = [...new Set(changes.map((change) => change.row))];
    for (const row of changed) rows.markDirty(row);
    rows.applyTextChanges(changes);
    if (autoSave) saver.saveRows(changed);
  };

  const onDeleteRow = (row: number) => {
    const pending = saver.requestDelete(row);
    if (pending) setPendingDelete(pending);
  };

  const saveAll = async () => {
    setSaving(true);
    const saved = await saver.saveAll();
    setSaving(false);
    if (saved) onComplete?.();
  };

  const errorLines = [
    ...(earlierFailures ?? []),
    ...saver.errorLines().map(({ row, error }) => {
      const failed = t("setup_save_failed", { error: errorMessage(error) });
      return row === null ? failed : t("setup_row_error", { row: row + 1, error: failed });
    }),
  ];

  return (
    <BulkEditLayout
      title={title}
      subtitle={subtitle}
      filledCount={filledCount}
      actionLabel={actionLabel}
      isSaving={saving}
      onSave={() => void saveAll()}
      onBack={onBack}
      backLabel={backLabel}
      errors={errorLines}
    >
      <SpreadsheetGrid
        gridRef={gridRef}
        label={title}
        headers={headers}
        columnWidths={widths}
        rows={textRows}
        minRows={minRows}
        onRowChange={setCell}
        onBatchChange={onBatchChange}
        onAddRow={rows.addRow}
        onDeleteRow={onDeleteRow}
        onRowBlur={autoSave ? (row) => void saver.saveRow(row) : undefined}
        getSuggestion={(row, col) =>
          col === ROLE_COL && row > 0 ? incrementTrailingNumber(rows.getTextRows()[row - 1]?.[ROLE_COL] ?? "") : undefined
        }
        renderCell={
          type === "extras"
            ? (row, col) =>
                col === TYPE_COL ? (
                  <ExtraTypeCell
                    value={textRows[row]?.[TYPE_COL] ?? ""}
                    onChange={(value) => setCell(row, TYPE_COL, value)}
                  />
                ) : undefined
            : undefined
        }
        renderRowNumber={
          onNavigateToContinuity
            ? (row) => {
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
        renderContext={renderContext}
      />
      <ConfirmDeleteDialog
        open={pendingDelete !== null}
        onOpenChange={(open) => !open && setPendingDelete(null)}
        title={t("char_delete_title")}
        onConfirm={() => pendingDelete && void saver.confirmDelete(pendingDelete)}
      >
        {t("char_delete_body", { name: shownDelete.current?.name ?? "" })}
      </ConfirmDeleteDialog>
    </BulkEditLayout>
  );
}
