import { memo, useRef, useState } from "react";
import { cn } from "../shell/lib/cn";
import { useGrid, useRowForm } from "./grid-context";
import { useGrowWhileFocused } from "./grow-while-focused";
import { gridEditorClass } from "./grid-text-cell";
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
 * A multi-line cell: while focused it grows to its text, otherwise it fills the
 * row and wraps. Enter never breaks the line; it moves to the row below.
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
    <textarea
      ref={ref}
      rows={1}
      form={form}
      data-row={rowIndex}
      data-col={colIndex}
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
      className={cn(
        gridEditorClass,
        "resize-none overflow-hidden leading-5 placeholder:text-muted-foreground/70",
        focused ? "relative" : "absolute inset-0 h-full",
      )}
    />
  );
});
