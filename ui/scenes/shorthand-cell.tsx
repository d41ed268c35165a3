// The scene table's cell for interior/exterior and time of day: typed as
// shorthand, normalised to the label of the interface language when it is
// committed, with a mark that says whether it parses and a picker of the
// twelve combinations.

import { ChevronDownIcon } from "lucide-react";
import { Popover } from "radix-ui";
import { memo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useGrid, useRowForm } from "../grid/grid-context";
import { gridEditorClass, titleWhenCut } from "../grid/grid-text-cell";
import { useLocalCellValue } from "../grid/use-local-cell-value";
import { cn } from "../base/lib/cn";
import { isShorthandError, normalizeShorthand, parseShorthand, SHORTHAND_COMBINATIONS, shorthandLabel } from "./shorthand";

export interface ShorthandCellProps {
  value: string;
  /** Called with the normalised text when the cell commits. */
  onChange(value: string): void;
  rowIndex: number;
  colIndex: number;
  /** The suggestion (the shorthand of the row above); "I/T" when there is none. */
  placeholder?: string;
}

export const ShorthandCell = memo(function ShorthandCell({
  value,
  onChange,
  rowIndex,
  colIndex,
  placeholder,
}: ShorthandCellProps) {
  const { t } = useTranslation();
  const grid = useGrid();
  const form = useRowForm();
  const normalise = (text: string) => normalizeShorthand(text, t);
  const commit = (text: string) => onChange(normalise(text));
  const cell = useLocalCellValue(value, rowIndex, commit);
  const [open, setOpen] = useState(false);
  const inputRef = useRef<HTMLInputElement>(null);
  const wrapperRef = useRef<HTMLDivElement>(null);

  const showAndCommit = (text: string) => {
    const normalised = normalise(text);
    cell.setLocal(normalised);
    onChange(normalised);
  };

  const parsed = cell.local.trim() === "" ? null : parseShorthand(cell.local);
  const pickLabel = t("shorthand_pick");

  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <div ref={wrapperRef} className="group/shorthand relative h-full min-h-8">
        <input
          ref={inputRef}
          type="text"
          form={form}
          data-row={rowIndex}
          data-col={colIndex}
          value={cell.local}
          placeholder={placeholder || "I/T"}
          spellCheck={false}
          autoComplete="off"
          onChange={(event) => cell.setLocal(event.target.value)}
          onFocus={cell.onFocus}
          onBlur={() => {
            // The picker keeps the focus in the cell, so a blur means the user
            // left: what the cell holds is committed, picker open or not.
            setOpen(false);
            cell.setLocal(normalise(cell.local));
            cell.onBlur();
          }}
          onKeyDown={(event) => {
            if (event.key !== "Enter") return;
            event.preventDefault();
            showAndCommit(cell.local === "" && placeholder ? placeholder : cell.local);
            grid.focusRowBelow(rowIndex, colIndex);
          }}
          onMouseEnter={titleWhenCut}
          className={cn(
            gridEditorClass,
            "truncate pr-7 font-mono placeholder:text-muted-foreground/70 placeholder:italic",
          )}
        />
        {parsed &&
          (isShorthandError(parsed) ? (
            <span
              title={parsed.error}
              aria-label={parsed.error}
              data-shorthand-state="invalid"
              className="absolute right-1.5 bottom-1.5 z-[2] flex size-3.5 items-center justify-center rounded-full bg-destructive text-[10px] leading-none font-bold text-white"
            >
              !
            </span>
          ) : (
            <span
              aria-hidden
              data-shorthand-state="valid"
              className="pointer-events-none absolute right-1.5 bottom-1.5 z-[2] text-xs leading-none text-green-600 dark:text-green-400"
            >
              ✓
            </span>
          ))}
        <Popover.Anchor asChild>
          <button
            type="button"
            tabIndex={-1}
            title={pickLabel}
            aria-label={pickLabel}
            aria-expanded={open}
            onMouseDown={(event) => {
              // The focus stays in the cell while the list is open.
              event.preventDefault();
              inputRef.current?.focus();
              setOpen((was) => !was);
            }}
            className={cn(
              "absolute top-1 right-0.5 z-[2] flex size-5 items-center justify-center rounded text-muted-foreground hover:bg-muted hover:text-foreground",
              open ? "opacity-100" : "opacity-0 group-hover/shorthand:opacity-100",
            )}
          >
            <ChevronDownIcon className="size-3.5" />
          </button>
        </Popover.Anchor>
      </div>
      <Popover.Portal>
        <Popover.Content
          side="bottom"
          align="start"
          sideOffset={2}
          onOpenAutoFocus={(event) => event.preventDefault()}
          onCloseAutoFocus={(event) => event.preventDefault()}
          onInteractOutside={(event) => {
            // The cell's own chevron toggles the list itself.
            if (wrapperRef.current?.contains(event.target as Node)) event.preventDefault();
          }}
          className="z-50 max-w-56 min-w-(--radix-popover-trigger-width) rounded-lg bg-popover p-1 text-sm text-popover-foreground shadow-md ring-1 ring-foreground/10"
        >
          <ShorthandOptions
            current={cell.local}
            onPick={(label) => {
              showAndCommit(label);
              setOpen(false);
            }}
          />
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
});

/** The twelve combinations, made only while the picker is open. */
function ShorthandOptions({ current, onPick }: { current: string; onPick(label: string): void }) {
  const { t } = useTranslation();
  const selected = normalizeShorthand(current, t);
  return (
    <div role="listbox" aria-label={t("shorthand_pick")} className="grid">
      {SHORTHAND_COMBINATIONS.map(({ intExt, timeOfDay }) => {
        const label = shorthandLabel(intExt, timeOfDay, t);
        return (
          <div
            key={label}
            role="option"
            aria-selected={selected === label}
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => onPick(label)}
            className="cursor-default rounded-md px-2 py-1 font-mono whitespace-nowrap hover:bg-accent hover:text-accent-foreground aria-selected:font-semibold"
          >
            {label}
          </div>
        );
      })}
    </div>
  );
}
