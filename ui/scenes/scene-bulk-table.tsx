// The scene breakdown as a spreadsheet: one row per scene, saved as the user
// leaves it (and as a whole by the setup wizard's action button). Characters
// live beside the text rows, one list per row shared by both character
// columns; a row's scene id is its record id in the row store.

import { useQueryClient } from "@tanstack/react-query";
import { type ReactNode, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { BulkEditLayout } from "../grid/bulk-edit-layout";
import type { GridCellArgs, GridColumn } from "../grid/grid-columns";
import type { CellChange } from "../grid/grid-rows";
import { SpreadsheetGrid } from "../grid/spreadsheet-grid";
import { SuggestCell } from "../grid/suggest-cell";
import { TextAreaCell } from "../grid/text-area-cell";
import type { RestoredRow } from "../grid/unsaved-rows";
import { useBulkTable } from "../grid/use-bulk-table";
import {
  assignCharacterToScene,
  deleteScene,
  getScene,
  insertSceneAfter,
  listScenes,
  listStoryDays,
  removeCharacterFromScene,
  reorderScenes,
  resolveSceneLocation,
  updateScene,
  upsertStoryDay,
} from "../base/api/commands";
import { errorMessage } from "../base/api/errors";
import { useAllCharacters, useAllLocationDetails, useLocations, useProjectSettings } from "../base/api/read-hooks";
import type { Character, CharacterType, Location, LocationDetail, StoryDay } from "../base/api/types";
import { registerFlush } from "../base/api/pending-writes";
import { invalidateTableWrite } from "../base/api/write-hooks";
import { ConfirmDeleteDialog } from "../base/kit/confirm-delete-dialog";
import { useLatest, useStableCallback } from "../base/lib/use-latest";
import { CharacterFilter } from "./character-filter";
import { toggled } from "../shared/episode-filter";
import { EpisodeFilter } from "../shared/episode-filter-control";
import { type CharacterCellActions, SceneCharacterCell } from "./scene-character-cell";
import { shorthandColumnWidth, useSceneColumnWidths } from "./scene-column-widths";
import {
  CHARACTER_COLUMNS,
  hiddenColumnIndexes,
  SCENE_COLUMN_COUNT,
  type SceneColumnKind,
  sceneCol,
  sceneTableColumns,
} from "./scene-table-columns";
import {
  detailOptionsByLocation,
  locationKey,
  locationMoved,
  mergeCharacterIds,
  sceneBatch,
  sceneSuggestion,
} from "./scene-table-edits";
import { createSceneSaver, type SceneErrorLine, type SceneWrite } from "./scene-table-saver";
import { tableEpisodes } from "./scene-table-view";
import { ShorthandCell } from "./shorthand-cell";
import { useSceneTableView } from "./use-scene-table-view";

/** The name under which scene tables register their saves: a new table waits for an old one's. */
export const SCENE_LIST = "scenes";

export interface SceneBulkTableProps {
  title?: string;
  subtitle?: ReactNode;
  actionLabel?: string;
  onBack?(): void;
  backLabel?: string;
  initialTextRows?: readonly (readonly string[])[];
  initialCharIdRows?: readonly (readonly number[])[];
  initialSceneIds?: readonly (number | null)[];
  /** Scene id to its character ids as stored. */
  existingCharMap?: ReadonlyMap<number, readonly number[]>;
  existingStoryDays?: readonly StoryDay[];
  locations?: readonly Location[];
  allLocationDetails?: readonly LocationDetail[];
  minRows?: number;
  /** Called after a successful save of the whole table. */
  onComplete?(): void;
  /** Filters owned by the caller; the table then shows no control of its own for them. */
  externalEpisodeFilter?: ReadonlySet<string>;
  externalCharacterFilter?: ReadonlySet<number>;
  /** Failures of saves an earlier table made after it was gone. */
  earlierFailures?: readonly string[];
  /** Rows an earlier table could not save, laid over the initial rows: they start unsaved, with their errors. */
  restoredRows?: readonly RestoredRow[];
}

const NO_CHARACTERS: Character[] = [];
const NO_ROW: readonly string[] = [];
const NO_IDS: readonly number[] = [];
const NO_MAP: ReadonlyMap<number, readonly number[]> = new Map();
const NO_DAYS: StoryDay[] = [];
const NO_LOCATIONS: Location[] = [];
const NO_DETAILS: LocationDetail[] = [];
const NO_NAMES: string[] = [];

interface Staging {
  row: number;
  ids: ReadonlySet<number>;
}

export function SceneBulkTable({
  title,
  subtitle,
  actionLabel,
  onBack,
  backLabel,
  initialTextRows,
  initialCharIdRows,
  initialSceneIds,
  existingCharMap = NO_MAP,
  existingStoryDays = NO_DAYS,
  locations: initialLocations = NO_LOCATIONS,
  allLocationDetails: initialDetails = NO_DETAILS,
  minRows = 20,
  onComplete,
  externalEpisodeFilter,
  externalCharacterFilter,
  earlierFailures,
  restoredRows,
}: SceneBulkTableProps) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();

  const formatLine = ({ row, error }: SceneErrorLine): string => {
    const rowNumber = (row ?? 0) + 1;
    if (error.kind === "failed") {
      const failed = t("setup_save_failed", { error: errorMessage(error.error) });
      return row === null ? failed : t("setup_row_error", { row: rowNumber, error: failed });
    }
    switch (error.problem.kind) {
      case "blank-number":
        return t("setup_row_error", { row: rowNumber, error: t("scenes_number_required") });
      case "shorthand":
        return t("setup_row_error", { row: rowNumber, error: error.problem.error });
      case "story-day":
        return t("setup_story_day_number_error_row", { row: rowNumber });
    }
  };

  const table = useBulkTable({
    list: SCENE_LIST,
    numCols: SCENE_COLUMN_COUNT,
    minRows,
    initialTextRows,
    initialCharIdRows,
    initialRecordIds: initialSceneIds,
    restoredRows,
    autoSave: true,
    registerFlush,
    formatLine,
    earlierFailures,
    onComplete,
    createSaver: (store, queue, onErrorsChange) =>
      createSceneSaver({
        store,
        queue,
        storyDays: existingStoryDays,
        existingCharMap,
        calls: {
          insertSceneAfter,
          getScene,
          updateScene,
          deleteScene,
          listScenes,
          reorderScenes,
          listStoryDays,
          upsertStoryDay,
          resolveSceneLocation: (name, detailName) => resolveSceneLocation(name, detailName),
          assignCharacterToScene: (sceneId, characterId) => assignCharacterToScene(sceneId, characterId),
          removeCharacterFromScene,
        },
        markStale: async (writes: SceneWrite[], refetch: boolean) => {
          for (const write of writes) await invalidateTableWrite(queryClient, write, refetch);
        },
        onErrorsChange,
      }),
  });
  const { rows, saver, gridRef } = table;
  const { textRows, charIdRows } = rows;
  // A scene number or episode was edited: leaving the row puts it in its sorted place.
  const sortColumnEdited = useRef(false);

  // Undefined until read: the character cells stay empty meanwhile rather than say there are none.
  const { data: readCharacters } = useAllCharacters();
  const allCharacters = readCharacters ?? NO_CHARACTERS;
  const { data: settings } = useProjectSettings();
  // Locations made by this table's own saves show up in its suggestion lists.
  const { data: locations = initialLocations } = useLocations();
  const { data: details = initialDetails } = useAllLocationDetails();
  const splitChars = settings?.split_character_columns ?? true;
  const hiddenNames = settings?.hidden_scene_columns ?? NO_NAMES;
  const hiddenColumns = useMemo(() => hiddenColumnIndexes(hiddenNames, splitChars), [hiddenNames, splitChars]);

  const view = useSceneTableView({
    getTextRows: rows.getTextRows,
    getCharIdRows: rows.getCharIdRows,
    rowCount: textRows.length,
    externalEpisodeFilter,
    externalCharacterFilter,
  });
  const { rowOrder } = view;

  const columnWidths = useSceneColumnWidths();
  const shorthandWidth = useMemo(() => shorthandColumnWidth(t), [t]);

  const locationNames = useMemo(() => locations.map((location) => location.name), [locations]);
  const detailOptions = useMemo(() => detailOptionsByLocation(locations, details), [locations, details]);
  const characterTypes = useMemo(
    () => new Map(allCharacters.map((character) => [character.id, character.character_type])),
    [allCharacters],
  );
  const columnTypes = (col: number): readonly CharacterType[] | null =>
    !splitChars && col === sceneCol.chars ? null : (sceneTableColumns[col].charTypes ?? null);

  // Staging of characters for copying (Shift+badge, double click) and the copy buffer.
  const [staging, setStaging] = useState<Staging | null>(null);
  const copyBuffer = useRef<number[] | null>(null);
  const badgeJustPressed = useRef<number | null>(null);
  // Staged ids that left their row's list are no longer staged.
  const stagedIds = useMemo(() => {
    if (!staging) return undefined;
    const present = new Set(charIdRows[staging.row] ?? NO_IDS);
    return new Set([...staging.ids].filter((id) => present.has(id)));
  }, [staging, charIdRows]);

  const setCharIds = (row: number, ids: number[]) => {
    table.markEdited();
    rows.setCharIds(row, ids);
    void saver.persistCharIds(row);
  };

  /** Staging takes the cell into the grid's selection and focus, wherever the focus was: Ctrl+C then copies it. */
  const stage = (row: number, col: number, next: (current: Staging | null) => Staging) => {
    setStaging(next);
    gridRef.current?.selectCell(row, col);
  };

  const characterActions = useStableCallbacks<CharacterCellActions>({
    add: (row, id) => setCharIds(row, [...(rows.getCharIdRows()[row] ?? NO_IDS), id]),
    remove: (row, id) => setCharIds(row, (rows.getCharIdRows()[row] ?? NO_IDS).filter((other) => other !== id)),
    shiftClickBadge: (row, col, id) =>
      stage(row, col, (current) =>
        current?.row === row ? { row, ids: toggled(current.ids, id) } : { row, ids: new Set([id]) },
      ),
    badgeMouseDown: (id) => {
      badgeJustPressed.current = id;
    },
    stageAll: (row, col) => stage(row, col, () => ({ row, ids: new Set(rows.getCharIdRows()[row] ?? NO_IDS) })),
  });

  /** Copied characters merged into rows of a character column; each changed row's characters saved. */
  const pasteCharacters = (targetRows: readonly number[], col: number, copied: readonly number[]) => {
    for (const row of targetRows) {
      const current = rows.getCharIdRows()[row] ?? NO_IDS;
      const merged = mergeCharacterIds(current, copied, columnTypes(col), (id) => characterTypes.get(id));
      if (merged.length !== current.length || merged.some((id, i) => id !== current[i])) setCharIds(row, merged);
    }
  };

  const onRowChange = ({ row, col, value }: CellChange) => {
    if (CHARACTER_COLUMNS.includes(col)) return;
    table.markEdited();
    // Every commit marks the row, so leaving a row only visited saves it again.
    rows.markDirty(row);
    if (col === sceneCol.episode || col === sceneCol.sceneNum) sortColumnEdited.current = true;
    const cells = rows.getTextRows()[row] ?? NO_ROW;
    if ((cells[col] ?? "") === value) return;
    rows.updateRow(row, (next) => {
      // Another place: the old detail does not belong to it.
      if (col === sceneCol.location && locationMoved(next[sceneCol.location], value)) next[sceneCol.locDetail] = "";
      next[col] = value;
    });
  };

  const onBatchChange = ({ changes }: { changes: CellChange[] }) => {
    table.markEdited();
    const batch = sceneBatch(changes, rows.getTextRows());
    const touched = [...new Set(batch.map((change) => change.row))];
    for (const row of touched) rows.markDirty(row);
    rows.applyTextChanges(batch);
    saver.saveRows(touched);
  };

  // One change handler per row and column, so cells keep them while rows stay
  // in place; dropped when a row comes or goes, since indexes shift then.
  const onRowChangeStable = useStableCallback(onRowChange);
  const rowCount = textRows.length;
  const [handlers, setHandlers] = useState(() => ({ rowCount, changeOf: changeHandlers(onRowChangeStable) }));
  let changeOf = handlers.changeOf;
  if (handlers.rowCount !== rowCount) {
    changeOf = changeHandlers(onRowChangeStable);
    setHandlers({ rowCount, changeOf });
  }

  // The editors by the kind of column; the text columns take the grid's default cell.
  const editors: Record<SceneColumnKind, ((cell: GridCellArgs) => ReactNode) | undefined> = {
    text: undefined,
    shorthand: ({ row, col, value, suggestion }) => (
      <ShorthandCell value={value} onChange={changeOf(row, col)} rowIndex={row} colIndex={col} placeholder={suggestion} />
    ),
    suggest: ({ row, col, value, suggestion }) => {
      if (col === sceneCol.locDetail) {
        const location = rows.getTextRows()[row]?.[sceneCol.location] ?? "";
        return (
          <SuggestCell
            value={value}
            onChange={changeOf(row, col)}
            rowIndex={row}
            colIndex={col}
            options={detailOptions.get(locationKey(location)) ?? NO_NAMES}
            placeholder={suggestion}
            disabled={location.trim() === ""}
          />
        );
      }
      return (
        // Tab out of a typed location commits it first, so that the detail
        // beside it is enabled in time to take the focus.
        <div
          className="contents"
          onKeyDownCapture={(event) => {
            if (event.key === "Tab" && !event.shiftKey && event.target instanceof HTMLTextAreaElement) {
              onRowChange({ row, col, value: event.target.value });
            }
          }}
        >
          <SuggestCell
            value={value}
            onChange={changeOf(row, col)}
            rowIndex={row}
            colIndex={col}
            options={locationNames}
            placeholder={suggestion}
          />
        </div>
      );
    },
    charPicker: ({ row, col }) => (
      <SceneCharacterCell
        row={row}
        col={col}
        allCharacters={readCharacters}
        selectedIds={charIdRows[row] ?? NO_IDS}
        allowedTypes={columnTypes(col) ?? undefined}
        staged={staging?.row === row ? stagedIds : undefined}
        actions={characterActions}
      />
    ),
    synopsis: ({ row, col, value }) => (
      <TextAreaCell value={value} onChange={changeOf(row, col)} rowIndex={row} colIndex={col} />
    ),
  };

  const columns: GridColumn[] = sceneTableColumns.map((model, col) => {
    const collapsed = columnWidths.collapsed.has(col);
    const width = col === sceneCol.shorthand && !collapsed ? shorthandWidth : columnWidths.widths[col];
    return {
      key: model.name,
      header: t(col === sceneCol.chars && splitChars ? "scene_principals" : model.tKey),
      width: `${width}px`,
      fixed: model.fixed,
      contentSized: model.contentSized,
      sortable: model.sortable,
      hidden: !!hiddenColumns?.has(col),
      collapsed,
      suggest: ({ cells, above }) => sceneSuggestion(cells, above ?? undefined, col),
      renderCell: editors[model.kind],
      multiline: model.kind === "synopsis",
      custom:
        model.kind === "charPicker"
          ? {
              // Only staged characters are copied: a copy with nothing staged keeps the
              // earlier copy, so that a paste never empties rows by accident.
              copy: () => {
                if (stagedIds && stagedIds.size > 0) copyBuffer.current = [...stagedIds];
              },
              paste: ({ rows: targetRows }) => {
                if (copyBuffer.current) pasteCharacters(targetRows, col, copyBuffer.current);
              },
              fillDown: ({ sourceRow, targetRows }) =>
                pasteCharacters(targetRows, col, rows.getCharIdRows()[sourceRow] ?? NO_IDS),
            }
          : undefined,
    };
  });

  const onRowBlur = ({ row }: { row: number }) => {
    void saver.saveRow(row);
    saver.readRowAhead(null);
    if (sortColumnEdited.current) {
      sortColumnEdited.current = false;
      view.resort();
    }
  };

  // A row's cells read its own texts and the row above it (the suggestions),
  // which the grid compares itself: an edit re-renders those two rows, not all.
  const renderContext = useMemo(
    () => ({ rowOrder, staging, stagedIds, readCharacters, locationNames, detailOptions, splitChars }),
    [rowOrder, staging, stagedIds, readCharacters, locationNames, detailOptions, splitChars],
  );
  const filledCount = useMemo(
    () => textRows.filter((cells) => (cells[sceneCol.sceneNum] ?? "").trim() !== "").length,
    [textRows],
  );
  const ownEpisodeList = useMemo(
    () => (externalEpisodeFilter ? [] : tableEpisodes(textRows)),
    [externalEpisodeFilter, textRows],
  );
  const showTools = !externalEpisodeFilter || !externalCharacterFilter;
  const sortColumn = view.sort ? sceneTableColumns[view.sort.column] : undefined;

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
      {showTools && (
        // As tall with its filter buttons as without them, so that rows do not move when they appear.
        <div className="flex min-h-[calc(2.75rem+1px)] flex-wrap items-center gap-2 border-b px-4 py-2">
          {!externalEpisodeFilter && (
            <EpisodeFilter
              episodes={ownEpisodeList}
              selectedEpisodes={view.ownEpisodes}
              onToggle={(episode) => view.setOwnEpisodes((set) => toggled(set, episode))}
              onClear={() => view.setOwnEpisodes(new Set())}
            />
          )}
          {!externalCharacterFilter && (
            <CharacterFilter
              allCharacters={allCharacters}
              selectedIds={view.ownCharacters}
              onToggle={(id) => view.setOwnCharacters((set) => toggled(set, id))}
              onClear={() => view.setOwnCharacters(new Set())}
            />
          )}
        </div>
      )}
      <SpreadsheetGrid
        gridRef={gridRef}
        label={title || t("nav_scenes")}
        columns={columns}
        rows={textRows}
        onRowChange={onRowChange}
        onBatchChange={onBatchChange}
        onAddRow={rows.addRow}
        onDeleteRow={table.onDeleteRow}
        onPasteProblem={table.onPasteProblem}
        minRows={minRows}
        onCellSelect={({ row, col }) => {
          if (!CHARACTER_COLUMNS.includes(col)) setStaging(null);
          else if (badgeJustPressed.current !== null) setStaging({ row, ids: new Set([badgeJustPressed.current]) });
          badgeJustPressed.current = null;
        }}
        onToggleCollapse={({ col }) => columnWidths.toggle(col)}
        onRowBlur={onRowBlur}
        onRowFocus={({ row }) => saver.readRowAhead(row)}
        rowOrder={rowOrder}
        sort={sortColumn && view.sort ? { key: sortColumn.name, direction: view.sort.direction } : null}
        onToggleSort={({ col }) => view.toggleSort(col)}
        extraRowData={charIdRows}
        renderContext={renderContext}
      />
      <ConfirmDeleteDialog
        open={table.deleteQuestion.open}
        onOpenChange={table.deleteQuestion.onOpenChange}
        title={t("scenes_delete_title")}
        onConfirm={table.deleteQuestion.onConfirm}
      >
        {t("scenes_delete_body", { name: table.deleteQuestion.name })}
      </ConfirmDeleteDialog>
    </BulkEditLayout>
  );
}

/** One change handler per row and column, each made on first use. */
function changeHandlers(onChange: (change: CellChange) => void) {
  const map = new Map<string, (value: string) => void>();
  return (row: number, col: number) => {
    const key = `${row}:${col}`;
    let handler = map.get(key);
    if (!handler) {
      handler = (value: string) => onChange({ row, col, value });
      map.set(key, handler);
    }
    return handler;
  };
}

/** An object of callbacks whose identity never changes; each calls the latest function. */
function useStableCallbacks<T extends { [K in keyof T]: (...args: never[]) => unknown }>(callbacks: T): T {
  const latest = useLatest(callbacks);
  const [stable] = useState(() => {
    const wrappers: Record<string, unknown> = {};
    for (const name of Object.keys(callbacks)) {
      wrappers[name] = (...args: never[]) => (latest.current[name as keyof T] as (...a: never[]) => unknown)(...args);
    }
    return wrappers as T;
  });
  return stable;
}
