// Chooses several characters: the chosen ones as badges, an Add trigger that
// opens a searchable list of the others, grouped into principals and the rest.
// The compact form sits in a scene-table cell; the full form in the edit form.
// The picker stays open after a choice, so that several are chosen in one go.

import { PlusIcon, XIcon } from "lucide-react";
import { type KeyboardEvent, type MouseEvent, useId, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { Character, CharacterType } from "../base/api/types";
import { Button } from "../base/kit/button";
import { Popover, PopoverAnchor, PopoverContent, PopoverTrigger } from "../base/kit/popover";
import { cn } from "../base/lib/cn";
import { useRowVirtualizer } from "../base/lib/use-row-virtualizer";
import { characterLabel, characterPool, pickerGroups } from "./character-search";

export interface CharacterMultiPickerProps {
  /** Undefined while the characters are still being read: nothing is shown yet. */
  allCharacters: readonly Character[] | undefined;
  selectedIds: readonly number[];
  onAdd(id: number): void;
  onRemove(id: number): void;
  /** Offers only these types; every character when absent. */
  allowedTypes?: readonly CharacterType[];
  /** Adds a "Select all" entry to the list. */
  onSelectAll?: () => void;
  compact?: boolean;
  /** Badges drawn with a ring (the scene table's staged characters). */
  copySelectedIds?: ReadonlySet<number>;
  onShiftClickBadge?: (id: number) => void;
  onBadgeMouseDown?: (id: number) => void;
}

export function CharacterMultiPicker({
  allCharacters,
  selectedIds,
  onAdd,
  onRemove,
  allowedTypes,
  onSelectAll,
  compact = false,
  copySelectedIds,
  onShiftClickBadge,
  onBadgeMouseDown,
}: CharacterMultiPickerProps) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const pool = useMemo(() => characterPool(allCharacters ?? [], allowedTypes), [allCharacters, allowedTypes]);
  const selected = useMemo(() => new Set(selectedIds), [selectedIds]);
  const chosen = pool.filter((character) => selected.has(character.id));

  // Not "none defined" before the list has arrived: the line would show and then go again.
  if (allCharacters === undefined) return null;
  if (pool.length === 0) {
    // On one line in a table cell: a wrapped line would make the row taller than its neighbours.
    return (
      <span
        title={compact ? t("picker_no_characters") : undefined}
        className={cn("text-xs text-muted-foreground italic", compact && "block truncate")}
      >
        {t("picker_no_characters")}
      </span>
    );
  }

  const onBadgePress = (event: MouseEvent, id: number) => {
    if (event.shiftKey && onShiftClickBadge) {
      event.preventDefault();
      event.stopPropagation();
      onShiftClickBadge(id);
      return;
    }
    onBadgeMouseDown?.(id);
  };

  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverAnchor asChild>
        <div className={cn("flex min-w-0 flex-wrap items-center", compact ? "gap-1" : "gap-1.5")}>
          {chosen.map((character) => (
            <span
              key={character.id}
              data-slot="character-badge"
              onMouseDown={(event) => onBadgePress(event, character.id)}
              className={cn(
                "inline-flex max-w-full items-center gap-1 rounded-full border bg-secondary text-secondary-foreground",
                compact ? "h-5 pr-0.5 pl-1.5 text-xs" : "h-6 pr-1 pl-2 text-sm",
                copySelectedIds?.has(character.id) && "ring-2 ring-ring",
              )}
            >
              {compact ? (
                <span className="truncate">
                  {character.role_number && <span className="mr-1 text-muted-foreground">{character.role_number}</span>}
                  {character.character_name}
                </span>
              ) : (
                <span className="truncate">{characterLabel(character)}</span>
              )}
              <button
                type="button"
                tabIndex={compact ? -1 : undefined}
                aria-label={`${t("delete")} ${character.character_name}`}
                // The press belongs to the x alone: neither the badge nor a cell sees it.
                onMouseDown={(event) => event.stopPropagation()}
                onClick={(event) => {
                  event.stopPropagation();
                  onRemove(character.id);
                }}
                className="flex size-4 shrink-0 items-center justify-center rounded-full text-muted-foreground hover:bg-muted hover:text-foreground"
              >
                <XIcon className="size-3" />
              </button>
            </span>
          ))}
          {chosen.length < pool.length && (
            <PopoverTrigger asChild>
              {compact ? (
                <button
                  type="button"
                  tabIndex={-1}
                  className="inline-flex h-5 items-center gap-0.5 rounded px-1 text-xs text-muted-foreground hover:bg-muted hover:text-foreground"
                >
                  <PlusIcon className="size-3" />
                  {t("add")}
                </button>
              ) : (
                <Button type="button" variant="outline" size="xs">
                  <PlusIcon />
                  {t("add")}
                </Button>
              )}
            </PopoverTrigger>
          )}
        </div>
      </PopoverAnchor>
      {open && (
        <PickerList
          pool={pool}
          selected={selected}
          compact={compact}
          onAdd={onAdd}
          onSelectAll={
            onSelectAll &&
            (() => {
              onSelectAll();
              setOpen(false);
            })
          }
        />
      )}
    </Popover>
  );
}

interface PickerListProps {
  pool: readonly Character[];
  selected: ReadonlySet<number>;
  compact: boolean;
  onAdd(id: number): void;
  onSelectAll?: () => void;
}

type PickerItem =
  | { kind: "all" }
  | { kind: "heading"; text: string }
  | { kind: "character"; character: Character }
  | { kind: "none" };

const ITEM_HEIGHT: Record<PickerItem["kind"], number> = { all: 28, heading: 24, character: 28, none: 32 };
const choosable = (item: PickerItem | undefined): item is Extract<PickerItem, { kind: "all" | "character" }> =>
  item?.kind === "all" || item?.kind === "character";

// The list renders only the entries in view: a production's cast runs to hundreds.
// The focus stays in the search field; the arrow keys move the active entry.
function PickerList({ pool, selected, compact, onAdd, onSelectAll }: PickerListProps) {
  const { t } = useTranslation();
  const id = useId();
  const [search, setSearch] = useState("");
  const [active, setActive] = useState(-1);
  const searchRef = useRef<HTMLInputElement>(null);
  // State, not a ref: the popover's portal puts the list on the page after this
  // component's first render, and the list must render again to find it.
  const [listElement, setListElement] = useState<HTMLDivElement | null>(null);

  const items = useMemo(() => {
    const { principals, others } = pickerGroups(pool, selected, search);
    const list: PickerItem[] = [];
    if (onSelectAll && search === "" && pool.length > 1) list.push({ kind: "all" });
    if (principals.length > 0) list.push({ kind: "heading", text: t("char_principals") });
    for (const character of principals) list.push({ kind: "character", character });
    if (others.length > 0) list.push({ kind: "heading", text: t("char_extras") });
    for (const character of others) list.push({ kind: "character", character });
    if (principals.length === 0 && others.length === 0) list.push({ kind: "none" });
    return list;
  }, [pool, selected, search, onSelectAll, t]);

  const listHeight = compact ? 192 : 224;
  const virtualizer = useRowVirtualizer<HTMLDivElement, Element>({
    count: items.length,
    getScrollElement: () => listElement,
    estimateSize: (index) => ITEM_HEIGHT[items[index].kind],
    initialRect: { width: 0, height: listHeight },
    overscan: 8,
    paddingStart: 4,
    paddingEnd: 4,
  });

  const pick = (index: number) => {
    const item = items[index];
    if (item?.kind === "all") onSelectAll?.();
    if (item?.kind !== "character") return;
    onAdd(item.character.id);
    setSearch("");
    setActive(-1);
    searchRef.current?.focus();
  };

  const move = (step: 1 | -1) => {
    let next = active;
    do next += step;
    while (next >= 0 && next < items.length && !choosable(items[next]));
    if (next >= items.length) return;
    setActive(next < 0 ? -1 : next);
    if (next >= 0) virtualizer.scrollToIndex(next);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      move(event.key === "ArrowDown" ? 1 : -1);
    } else if (event.key === "Enter") {
      // Enter takes the active entry, or the first one.
      event.preventDefault();
      pick(active >= 0 ? active : items.findIndex(choosable));
    }
  };

  return (
    <PopoverContent
      className={cn("p-0", compact ? "w-56" : "w-64")}
      sideOffset={4}
      aria-label={t("scene_characters")}
      onOpenAutoFocus={(event) => {
        event.preventDefault();
        searchRef.current?.focus();
      }}
    >
      <input
        ref={searchRef}
        value={search}
        onChange={(event) => {
          setSearch(event.target.value);
          setActive(-1);
        }}
        onKeyDown={onKeyDown}
        placeholder={t("picker_search")}
        role="combobox"
        aria-expanded
        aria-controls={`${id}-list`}
        aria-activedescendant={active >= 0 ? `${id}-${active}` : undefined}
        className="h-8 w-full border-b bg-transparent px-2.5 text-sm outline-none placeholder:text-muted-foreground"
      />
      <div
        ref={setListElement}
        id={`${id}-list`}
        role="listbox"
        // Choosing with the mouse leaves the focus in the search field.
        onMouseDown={(event) => event.preventDefault()}
        className="overflow-y-auto"
        style={{ maxHeight: listHeight }}
      >
        <div className="relative" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((row) => {
            const item = items[row.index];
            return (
              <div
                key={row.key}
                className="absolute inset-x-1 top-0"
                style={{ height: row.size, transform: `translateY(${row.start}px)` }}
              >
                {item.kind === "heading" && (
                  <div className="px-2 pt-1.5 pb-0.5 text-xs font-medium text-muted-foreground">{item.text}</div>
                )}
                {item.kind === "none" && (
                  <p className="px-2 py-1.5 text-sm text-muted-foreground">{t("picker_no_matches")}</p>
                )}
                {choosable(item) && (
                  <div
                    id={`${id}-${row.index}`}
                    role="option"
                    aria-selected={row.index === active}
                    onClick={() => pick(row.index)}
                    onMouseMove={() => row.index !== active && setActive(row.index)}
                    className={cn(
                      "flex h-7 cursor-default items-center gap-1.5 rounded-md px-2 text-sm select-none",
                      row.index === active && "bg-accent text-accent-foreground",
                    )}
                  >
                    {item.kind === "all" ? (
                      t("bulk_export_select_all")
                    ) : (
                      <>
                        {compact && item.character.role_number && (
                          <span className="shrink-0 text-xs text-muted-foreground">{item.character.role_number}</span>
                        )}
                        <span className="truncate">{characterLabel(item.character)}</span>
                      </>
                    )}
                  </div>
                )}
              </div>
            );
          })}
        </div>
      </div>
    </PopoverContent>
  );
}
