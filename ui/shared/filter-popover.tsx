// The control behind the episode and character filters: a button with the
// number chosen, a popover with a search field and a list of checkable
// entries, and a clear button beside it while anything is chosen.

import { CheckIcon, FilterIcon, XIcon } from "lucide-react";
import { type ReactNode, useState } from "react";
import { useTranslation } from "react-i18next";
import { Badge } from "../base/kit/badge";
import { Button } from "../base/kit/button";
import { Popover, PopoverContent, PopoverTrigger } from "../base/kit/popover";
import { cn } from "../base/lib/cn";

export interface FilterEntry<K> {
  key: K;
  /** The texts the search looks in, compared without case. */
  searchTexts: readonly (string | null)[];
  content: ReactNode;
}

interface FilterPopoverProps<K> {
  label: string;
  entries: readonly FilterEntry<K>[];
  selected: ReadonlySet<K>;
  onToggle(key: K): void;
  onClear(): void;
  /** Tailwind width of the popover. */
  widthClass: string;
  clearIcon: boolean;
}

export function matchesSearch(texts: readonly (string | null)[], search: string): boolean {
  const needle = search.trim().toLowerCase();
  return needle === "" || texts.some((text) => text?.toLowerCase().includes(needle));
}

export function FilterPopover<K extends string | number>({
  label,
  entries,
  selected,
  onToggle,
  onClear,
  widthClass,
  clearIcon,
}: FilterPopoverProps<K>) {
  const { t } = useTranslation();
  const [search, setSearch] = useState("");
  const shown = entries.filter((entry) => matchesSearch(entry.searchTexts, search));

  return (
    <div className="flex items-center gap-1">
      <Popover onOpenChange={(open) => !open && setSearch("")}>
        <PopoverTrigger asChild>
          <Button variant="outline" size="sm">
            <FilterIcon />
            {label}
            {selected.size > 0 && <Badge className="h-4 min-w-4 px-1">{selected.size}</Badge>}
          </Button>
        </PopoverTrigger>
        <PopoverContent className={cn("p-0", widthClass)} aria-label={label}>
          <input
            autoFocus
            value={search}
            onChange={(event) => setSearch(event.target.value)}
            placeholder={t("picker_search")}
            className="h-8 w-full border-b bg-transparent px-2.5 text-sm outline-none placeholder:text-muted-foreground"
          />
          <ul className="max-h-56 overflow-y-auto p-1" role="listbox" aria-multiselectable>
            {shown.length === 0 && <li className="px-2 py-1.5 text-sm text-muted-foreground">{t("picker_no_matches")}</li>}
            {shown.map((entry) => {
              const isSelected = selected.has(entry.key);
              return (
                <li
                  key={entry.key}
                  role="option"
                  aria-selected={isSelected}
                  tabIndex={-1}
                  onClick={() => onToggle(entry.key)}
                  onKeyDown={(event) => {
                    if (event.key === "Enter" || event.key === " ") {
                      event.preventDefault();
                      onToggle(entry.key);
                    }
                  }}
                  className="flex cursor-default items-center gap-2 rounded-md px-2 py-1.5 text-sm select-none hover:bg-accent hover:text-accent-foreground focus:bg-accent focus:outline-hidden"
                >
                  <span
                    aria-hidden
                    className={cn(
                      "flex size-4 shrink-0 items-center justify-center rounded-[4px] border border-input",
                      isSelected && "border-primary bg-primary text-primary-foreground",
                    )}
                  >
                    {isSelected && <CheckIcon className="size-3" />}
                  </span>
                  <span className="min-w-0 truncate">{entry.content}</span>
                </li>
              );
            })}
          </ul>
        </PopoverContent>
      </Popover>
      {selected.size > 0 && (
        <Button variant="ghost" size="sm" onClick={onClear}>
          {clearIcon && <XIcon />}
          {t("scenes_filter_clear")}
        </Button>
      )}
    </div>
  );
}
