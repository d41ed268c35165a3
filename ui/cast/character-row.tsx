import { PencilIcon, Trash2Icon } from "lucide-react";
import type { MouseEvent } from "react";
import { useTranslation } from "react-i18next";
import type { Character } from "../base/api/types";
import { Badge } from "../base/kit/badge";
import { Button } from "../base/kit/button";
import { ListRow } from "../base/kit/list-row";
import { characterTypeLabel } from "./character-columns";

interface CharacterRowProps {
  character: Character;
  onClick(): void;
  onEdit(): void;
  onDelete(): void;
}

export function CharacterRow({ character, onClick, onEdit, onDelete }: CharacterRowProps) {
  const { t } = useTranslation();
  const principal = character.character_type === "principal";
  // The row opens on a click; its actions must not open it as well.
  const only = (action: () => void) => (event: MouseEvent) => {
    event.stopPropagation();
    action();
  };
  return (
    <ListRow
      className="px-3 py-2 hover:bg-surface-raised"
      onClick={onClick}
      identifier={
        // Kept as wide when empty, so that the names line up.
        <span className="w-12 shrink-0 truncate font-mono text-xs text-muted-foreground">
          {character.role_number ? `#${character.role_number}` : null}
        </span>
      }
      content={
        <div className="flex min-w-0 items-center gap-2 text-sm">
          <span className="truncate font-medium">{character.character_name}</span>
          {!principal && (
            <Badge variant="outline" className="text-[0.7rem]">
              ×{character.quantity}
            </Badge>
          )}
          {character.actor_name && <span className="truncate text-muted-foreground">({character.actor_name})</span>}
          {!principal && (
            <Badge variant="secondary" className="text-[0.7rem]">
              {t(characterTypeLabel(character.character_type))}
            </Badge>
          )}
          {character.notes && (
            <span className="min-w-0 truncate text-xs text-muted-foreground italic">{character.notes}</span>
          )}
        </div>
      }
      actions={
        <>
          <Button variant="ghost" size="icon-xs" aria-label={t("edit")} title={t("edit")} onClick={only(onEdit)}>
            <PencilIcon />
          </Button>
          <Button variant="ghost" size="icon-xs" aria-label={t("delete")} title={t("delete")} onClick={only(onDelete)}>
            <Trash2Icon />
          </Button>
        </>
      }
    />
  );
}
