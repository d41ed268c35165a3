import { memo, useRef, useState } from "react";
import { cn } from "../base/lib/cn";
import { useGrid, useRowForm } from "./grid-context";
import { useGrowWhileFocused } from "./grow-while-focused";
import { gridEditorClass, titleWhenCut } from "./grid-text-cell";
import { useLocalCellValue } from "./use-local-cell-value";

interface TextAreaCellProps {
  value: string;
  /** Called with the text when the cell commits (on blur). */
  onChange(value: string): void;
  rowIndex: number;
  colIndex: number;
  placeholder?: string;
}

/**
 * A multi-line cell: while focused it grows to its text, otherwise it shows the
 * whole lines that fit the row, the last one ending in an ellipsis when there
 * is more. Enter never breaks the line; it moves to the row below. Lines of
 * prose pasted into it stay in it (`data-multiline`).
 */
export const TextAreaCell = memo(function TextAreaCell({
  value,
  onChange,
  rowIndex,
  colIndex,
  placeholder,
}: TextAreaCellProps) {
  const grid = useGrid();
  const form = useRowForm();
  const cell = useLocalCellValue(value, rowIndex, onChange);
  const [focused, setFocused] = useState(false);
  const ref = useRef<HTMLTextAreaElement>(null);
  useGrowWhileFocused(ref, focused, cell.local);

  return (
    <>
      <textarea
        ref={ref}
        rows={1}
        form={form}
        data-row={rowIndex}
        data-col={colIndex}
        data-multiline=""
        value={cell.local}
        placeholder={placeholder}
        spellCheck={false}
        onChange={(event) => cell.setLocal(event.target.value)}
        onFocus={() => {
          setFocused(true);
          cell.onFocus();
        }}
        onBlur={() => {
          setFocused(false);
          cell.onBlur();
        }}
        onKeyDown={(event) => {
          if (event.key !== "Enter") return;
          event.preventDefault();
          grid.focusRowBelow(rowIndex, colIndex);
        }}
        onMouseEnter={titleWhenCut}
        className={cn(
          gridEditorClass,
          "resize-none overflow-hidden leading-5 placeholder:text-muted-foreground/70",
          // Unfocused, the text is drawn by the lines below: a text area cannot end a cut line in an ellipsis.
          focused ? "relative" : "absolute inset-0 h-full text-transparent",
        )}
      />
      {!focused && cell.local !== "" && (
        <div aria-hidden className="pointer-events-none absolute inset-0 [container-type:size]">
          {/* The padding outside the clamped lines: inside, it would show the top of the next line. */}
          <div className="px-2 py-1.5 text-sm leading-5">
            <div className={cn("break-words whitespace-pre-wrap", WHOLE_LINES)}>{cell.local}</div>
          </div>
        </div>
      )}
    </>
  );
});

/**
 * As many lines as the cell's height holds whole (20 px each below 12 px of
 * padding), from the height of the row, which the other cells decide.
 */
const WHOLE_LINES = [
  "line-clamp-1",
  "[@container(min-height:52px)]:line-clamp-2",
  "[@container(min-height:72px)]:line-clamp-3",
  "[@container(min-height:92px)]:line-clamp-4",
  "[@container(min-height:112px)]:line-clamp-5",
  "[@container(min-height:132px)]:line-clamp-6",
  "[@container(min-height:152px)]:line-clamp-7",
  "[@container(min-height:172px)]:line-clamp-8",
].join(" ");
