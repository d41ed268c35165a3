import { ChevronDownIcon } from "lucide-react";
import { Popover } from "radix-ui";
import { memo, useEffect, useMemo, useRef, useState } from "react";
import { cn } from "../base/lib/cn";
import { useGrid, useRowForm } from "./grid-context";
import { useGrowWhileFocused } from "./grow-while-focused";
import { gridEditorClass } from "./grid-text-cell";
import { matchingOptions, opensOnTyping } from "./suggest";
import { useLocalCellValue } from "./use-local-cell-value";

interface SuggestCellProps {
  value: string;
  /** Called with the text when the cell commits: on blur, or at once when an option is picked. */
  onChange(value: string): void;
  rowIndex: number;
  colIndex: number;
  options: readonly string[];
  /** The suggestion, shown greyed and taken by Enter into an empty cell. */
  placeholder?: string;
  disabled?: boolean;
}

/**
 * A one-line cell with a list of options containing the typed text. The list
 * never takes the focus: the keys stay in the cell.
 */
export const SuggestCell = memo(function SuggestCell({
  value,
  onChange,
  rowIndex,
  colIndex,
  options,
  placeholder,
  disabled,
}: SuggestCellProps) {
  const grid = useGrid();
  const form = useRowForm();
  const cell = useLocalCellValue(value, rowIndex, onChange);
  const [focused, setFocused] = useState(false);
  const [open, setOpen] = useState(false);
  const [highlight, setHighlight] = useState(0);
  const areaRef = useRef<HTMLTextAreaElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  useGrowWhileFocused(areaRef, focused, cell.local);

  const matches = useMemo(() => matchingOptions(options, cell.local), [options, cell.local]);
  const listOpen = open && !disabled;

  useEffect(() => {
    if (!listOpen) return;
    listRef.current?.querySelector(`[data-option-index="${highlight}"]`)?.scrollIntoView({ block: "nearest" });
  }, [listOpen, highlight]);

  const pick = (option: string) => {
    cell.setLocal(option);
    setOpen(false);
    onChange(option);
  };

  return (
    <Popover.Root open={listOpen} onOpenChange={(next) => !next && setOpen(false)}>
      <Popover.Anchor asChild>
        <div className={cn("group/suggest h-full min-h-8", disabled && "opacity-50")}>
          <textarea
            ref={areaRef}
            rows={1}
            form={form}
            data-row={rowIndex}
            data-col={colIndex}
            value={cell.local}
            placeholder={placeholder}
            disabled={disabled}
            spellCheck={false}
            title={focused ? undefined : cell.local || undefined}
            onChange={(event) => {
              const text = event.target.value;
              cell.setLocal(text);
              setHighlight(0);
              setOpen(opensOnTyping(matchingOptions(options, text), text));
            }}
            onFocus={() => {
              setFocused(true);
              cell.onFocus();
            }}
            onBlur={() => {
              setFocused(false);
              setOpen(false);
              cell.onBlur();
            }}
            onKeyDown={(event) => {
              if (event.key === "ArrowDown") {
                if (matches.length === 0) return;
                event.preventDefault();
                if (!listOpen) {
                  setOpen(true);
                  setHighlight(0);
                } else setHighlight((h) => Math.min(h + 1, matches.length - 1));
              } else if (event.key === "ArrowUp" && listOpen) {
                event.preventDefault();
                setHighlight((h) => Math.max(h - 1, 0));
              } else if (event.key === "Escape" && listOpen) {
                event.preventDefault();
                setOpen(false);
              } else if (event.key === "Enter") {
                event.preventDefault();
                if (listOpen && matches.length > 0) {
                  pick(matches[Math.min(highlight, matches.length - 1)]);
                  return;
                }
                if (cell.local === "" && placeholder) cell.setLocal(placeholder);
                grid.focusRowBelow(rowIndex, colIndex);
              }
            }}
            className={cn(
              gridEditorClass,
              "resize-none overflow-hidden pr-6 leading-5 whitespace-nowrap placeholder:text-muted-foreground/70 placeholder:italic",
              // Unfocused, the line below draws the text: not every engine ends a cut text area in an ellipsis.
              focused ? "relative whitespace-pre-wrap" : "absolute inset-0 h-full text-transparent placeholder:text-transparent",
            )}
          />
          {!focused && (cell.local !== "" || placeholder) && (
            <div aria-hidden className="pointer-events-none absolute inset-0 truncate px-2 py-1.5 pr-6 text-sm leading-5">
              {cell.local || <span className="text-muted-foreground/70 italic">{placeholder}</span>}
            </div>
          )}
          {!disabled && (
            <button
              type="button"
              tabIndex={-1}
              aria-hidden
              onMouseDown={(event) => {
                event.preventDefault();
                areaRef.current?.focus();
                setHighlight(0);
                setOpen((was) => !was);
              }}
              className={cn(
                "absolute top-1.5 right-1 z-[2] flex size-5 items-center justify-center rounded text-muted-foreground hover:bg-muted hover:text-foreground",
                listOpen ? "opacity-100" : "opacity-0 group-hover/suggest:opacity-100",
              )}
            >
              <ChevronDownIcon className="size-3.5" />
            </button>
          )}
        </div>
      </Popover.Anchor>
      <Popover.Portal>
        <Popover.Content
          side="bottom"
          align="start"
          sideOffset={2}
          onOpenAutoFocus={(event) => event.preventDefault()}
          onCloseAutoFocus={(event) => event.preventDefault()}
          onInteractOutside={(event) => {
            if (areaRef.current?.parentElement?.contains(event.target as Node)) event.preventDefault();
          }}
          className="z-50 min-w-(--radix-popover-trigger-width) rounded-lg bg-popover p-1 text-sm text-popover-foreground shadow-md ring-1 ring-foreground/10"
        >
          <div ref={listRef} role="listbox" className="max-h-48 overflow-y-auto">
            {matches.length === 0 ? (
              // Fixed in English in both languages.
              <div className="px-2 py-1.5 text-muted-foreground">No matches</div>
            ) : (
              matches.map((option, index) => (
                <div
                  key={option}
                  role="option"
                  aria-selected={index === highlight}
                  data-option-index={index}
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => pick(option)}
                  onMouseEnter={() => setHighlight(index)}
                  className={cn(
                    "cursor-default truncate rounded-md px-2 py-1",
                    index === highlight && "bg-accent text-accent-foreground",
                  )}
                >
                  {option}
                </div>
              ))
            )}
          </div>
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
});
