import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import type { Character } from "../base/api/types";
import { FilterPopover } from "../shared/filter-popover";

interface CharacterFilterProps {
  allCharacters: readonly Character[];
  selectedIds: ReadonlySet<number>;
  onToggle(id: number): void;
  onClear(): void;
}

export function CharacterFilter({ allCharacters, selectedIds, onToggle, onClear }: CharacterFilterProps) {
  const { t } = useTranslation();
  const entries = useMemo(
    () =>
      allCharacters.map((character) => ({
        key: character.id,
        searchTexts: [character.character_name, character.actor_name, character.role_number],
        content: (
          <>
            {character.role_number && <span className="mr-1.5 text-muted-foreground">{character.role_number}</span>}
            {character.character_name}
            {character.actor_name && <span className="text-muted-foreground"> ({character.actor_name})</span>}
          </>
        ),
      })),
    [allCharacters],
  );
  if (allCharacters.length === 0) return null;
  return (
    <FilterPopover
      label={t("scenes_filter_characters")}
      entries={entries}
      selected={selectedIds}
      onToggle={onToggle}
      onClear={onClear}
      widthClass="w-64"
      clearIcon={false}
    />
  );
}
