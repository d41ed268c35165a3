// A character cell of the scene table: the row's characters of the column's
// types as badges with the compact picker. The cell takes the focus when
// pressed (so leaving it leaves the row) but is not on the Tab path. Shift and
// a badge stage characters for copying; a double click stages them all.

import { memo } from "react";
import type { Character, CharacterType } from "../base/api/types";
import { CharacterMultiPicker } from "../shared/character-multi-picker";

export interface CharacterCellActions {
  add(row: number, id: number): void;
  remove(row: number, id: number): void;
  shiftClickBadge(row: number, col: number, id: number): void;
  badgeMouseDown(id: number): void;
  stageAll(row: number, col: number): void;
}

interface SceneCharacterCellProps {
  row: number;
  col: number;
  /** Undefined while the characters are still being read. */
  allCharacters: readonly Character[] | undefined;
  selectedIds: readonly number[];
  /** The types this column offers; every type when absent. */
  allowedTypes?: readonly CharacterType[];
  /** The characters staged in this row, when it is the staging row. */
  staged?: ReadonlySet<number>;
  /** Stable for the table's life. */
  actions: CharacterCellActions;
}

export const SceneCharacterCell = memo(function SceneCharacterCell({
  row,
  col,
  allCharacters,
  selectedIds,
  allowedTypes,
  staged,
  actions,
}: SceneCharacterCellProps) {
  return (
    <div
      tabIndex={-1}
      data-character-cell={col}
      data-cell-row={row}
      // The picker's list is rendered elsewhere in the page but its events still
      // pass through here: only presses on the cell itself count.
      onMouseDown={(event) => {
        if (event.currentTarget.contains(event.target as Node)) event.currentTarget.focus();
      }}
      onDoubleClick={(event) => {
        if (event.currentTarget.contains(event.target as Node)) actions.stageAll(row, col);
      }}
      className="h-full min-h-8 px-1.5 py-1.5 outline-none focus:relative focus:z-[1] focus:ring-2 focus:ring-ring focus:ring-inset"
    >
      <CharacterMultiPicker
        compact
        allCharacters={allCharacters}
        selectedIds={selectedIds}
        allowedTypes={allowedTypes}
        copySelectedIds={staged}
        onAdd={(id) => actions.add(row, id)}
        onRemove={(id) => actions.remove(row, id)}
        onShiftClickBadge={(id) => actions.shiftClickBadge(row, col, id)}
        onBadgeMouseDown={actions.badgeMouseDown}
      />
    </div>
  );
});
