import { useLayoutEffect, useRef, useState } from "react";
import { useLatest } from "../base/lib/use-latest";
import { type ActiveEditor, useGrid } from "./grid-context";

/**
 * The value a cell editor holds while the user types. Typing changes only this
 * local value; a change of the stored value from outside (a paste, a fill, a
 * reload) replaces it. Blur commits it, changed or not. Nothing typed is lost:
 * while focused the editor tells the grid how to commit it (a flush before the
 * project or the window closes), and an editor that goes away with an
 * uncommitted value (a tab switch, the row scrolled out of the rendered range)
 * commits it as it goes.
 */
export function useLocalCellValue(
  stored: string,
  row: number,
  commit: (value: string) => void,
  quietCommit = commit,
) {
  const grid = useGrid();
  const [local, setLocal] = useState(stored);
  const [seenStored, setSeenStored] = useState(stored);
  if (stored !== seenStored) {
    setSeenStored(stored);
    setLocal(stored);
  }

  const latest = useLatest({ local, stored, row, quietCommit });
  // The value last handed to the owner, so that an unchanged value is not handed over twice.
  const committed = useRef(stored);

  const [editor] = useState<ActiveEditor>(() => ({
    commit() {
      const state = latest.current;
      if (state.local === state.stored || state.local === committed.current) return;
      committed.current = state.local;
      state.quietCommit(state.local);
    },
  }));

  // Whether the typed text is non-blank, as last told to the grid: only changes are told.
  const typed = useRef(false);
  const tellTyped = (text: string) => {
    const hasText = text.trim() !== "";
    if (hasText === typed.current) return;
    typed.current = hasText;
    grid.editorText(latest.current.row, hasText);
  };

  useLayoutEffect(
    () => () => {
      editor.commit();
      // Focused as it went: the focus has left its row.
      grid.editorGone(editor, latest.current.row);
    },
    [editor, grid, latest],
  );

  return {
    local,
    setLocal(text: string) {
      setLocal(text);
      tellTyped(text);
    },
    onFocus() {
      typed.current = latest.current.local.trim() !== "";
      grid.setActiveEditor(editor);
    },
    onBlur() {
      committed.current = latest.current.local;
      grid.setActiveEditor(null);
      commit(latest.current.local);
      tellTyped("");
    },
  };
}
