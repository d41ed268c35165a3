// Chooses several characters: the chosen ones as badges, an Add trigger that
// opens a searchable list of the others, grouped into principals and the rest.
// The compact form sits in a scene-table cell; the full form in the edit form.
// The picker stays open after a choice, so that several are chosen in one go.

import { PlusIcon, XIcon } from "lucide-react";
import { type KeyboardEvent, type MouseEvent, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { Character, CharacterType } from "../shell/api/types";
import { Button } from "../shell/kit/button";
import { Popover, PopoverAnchor, PopoverContent, PopoverTrigger } from "../shell/kit/popover";
import { cn } from "../shell/lib/cn";
import { characterLabel, characterPool, pickerGroups } from "./character-search";

export interface CharacterMultiPickerProps {
  allCharacters: readonly Character[];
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
  const pool = useMemo(() => characterPool(allCharacters, allowedTypes), [allCharacters, allowedTypes]);
  const selected = useMemo(() => new Set(selectedIds), [selectedIds]);
  const chosen = pool.filter((character) => selected.has(character.id));

  if (pool.length === 0) {
    return <span className="text-xs text-muted-foreground italic">{t("picker_no_characters")}</span>;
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

function PickerList({ pool, selected, compact, onAdd, onSelectAll }: PickerListProps) {
  const { t } = useTranslation();
  const [search, setSearch] = useState("");
  const searchRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const groups = useMemo(() => pickerGroups(pool, selected, search), [pool, selected, search]);
  const showSelectAll = onSelectAll !== undefined && search === "" && pool.length > 1;

  const choose = (id: number) => {
    onAdd(id);
    setSearch("");
    searchRef.current?.focus();
  };

  // Arrow keys walk the entries; Enter in the search takes the first one.
  const options = () => [...(listRef.current?.querySelectorAll<HTMLElement>('[role="option"]') ?? [])];
  const onSearchKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "ArrowDown") {
      event.preventDefault();
      options()[0]?.focus();
    } else if (event.key === "Enter") {
      event.preventDefault();
      options()[0]?.click();
    }
  };
  const onListKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const all = options();
    const at = all.indexOf(event.target as HTMLElement);
    if (at === -1) return;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      const next = at + (event.key === "ArrowDown" ? 1 : -1);
      if (next < 0) searchRef.current?.focus();
      else all[Math.min(next, all.length - 1)].focus();
    } else if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      all[at].click();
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
        onChange={(event) => setSearch(event.target.value)}
        onKeyDown={onSearchKeyDown}
        placeholder={t("picker_search")}
        className="h-8 w-full border-b bg-transparent px-2.5 text-sm outline-none placeholder:text-muted-foreground"
      />
      <div
        ref={listRef}
        role="listbox"
        onKeyDown={onListKeyDown}
        className={cn("overflow-y-auto p-1", compact ? "max-h-48" : "max-h-56")}
      >
        {showSelectAll && (
          <div role="option" aria-selected={false} tabIndex={-1} onClick={onSelectAll} className={optionClass}>
            {t("bulk_export_select_all")}
          </div>
        )}
        <PickerGroup heading={t("char_principals")} characters={groups.principals} compact={compact} onChoose={choose} />
        <PickerGroup heading={t("char_extras")} characters={groups.others} compact={compact} onChoose={choose} />
        {groups.principals.length === 0 && groups.others.length === 0 && (
          <p className="px-2 py-1.5 text-sm text-muted-foreground">{t("picker_no_matches")}</p>
        )}
      </div>
    </PopoverContent>
  );
}

const optionClass =
  "flex cursor-default items-center gap-1.5 rounded-md px-2 py-1 text-sm select-none hover:bg-accent hover:text-accent-foreground focus:bg-accent focus:outline-hidden";

interface PickerGroupProps {
  heading: string;
  characters: readonly Character[];
  compact: boolean;
  onChoose(id: number): void;
}

function PickerGroup({ heading, characters, compact, onChoose }: PickerGroupProps) {
  if (characters.length === 0) return null;
  return (
    <div role="group" aria-label={heading}>
      <div className="px-2 pt-1.5 pb-0.5 text-xs font-medium text-muted-foreground">{heading}</div>
      {characters.map((character) => (
        <div
          key={character.id}
          role="option"
          aria-selected={false}
          tabIndex={-1}
          // Keeps the focus in the search field while the mouse chooses.
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => onChoose(character.id)}
          className={optionClass}
        >
          {compact && character.role_number && (
            <span className="shrink-0 text-xs text-muted-foreground">{character.role_number}</span>
          )}
          <span className="truncate">{characterLabel(character)}</span>
        </div>
      ))}
    </div>
  );
}
