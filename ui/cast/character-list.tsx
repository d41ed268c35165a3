import { PlusIcon } from "lucide-react";
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useDeleteCharacter, useUpsertCharacter } from "../shell/api/write-hooks";
import type { Character, CharacterType } from "../shell/api/types";
import { Button } from "../shell/kit/button";
import { ConfirmDeleteDialog } from "../shell/kit/confirm-delete-dialog";
import { useSaveError } from "../shell/lib/use-save-error";
import { CharacterForm } from "./character-form";
import { CharacterRow } from "./character-row";

interface CharacterListProps {
  /** Already sorted. */
  characters: readonly Character[];
  defaultType: Extract<CharacterType, "principal" | "extra">;
  emptyLabel: string;
  onContinuity?(character: Character): void;
}

/** The cast as a list, each character editable in an inline form. */
export function CharacterList({ characters, defaultType, emptyLabel, onContinuity }: CharacterListProps) {
  const { t } = useTranslation();
  const [editingId, setEditingId] = useState<number | null>(null);
  const [adding, setAdding] = useState(false);
  const [deleting, setDeleting] = useState<Character | null>(null);
  const shownDelete = useRef<Character | null>(null);
  if (deleting) shownDelete.current = deleting;
  const upsert = useUpsertCharacter();
  const remove = useDeleteCharacter();
  // A failed save or delete says so; the form stays open, the character stays.
  const { saveError, saveOpts, deleteOpts } = useSaveError();
  const isPrincipal = defaultType === "principal";

  const done = () => {
    setEditingId(null);
    setAdding(false);
  };

  return (
    <div className="grid gap-1.5" data-slot="character-list">
      {characters.length === 0 && !adding && (
        <p className="py-8 text-center text-sm text-muted-foreground">{emptyLabel}</p>
      )}
      {characters.map((character) =>
        character.id === editingId ? (
          <CharacterForm
            key={character.id}
            character={character}
            defaultType={defaultType}
            isPrincipal={isPrincipal}
            isSaving={upsert.isPending}
            onSave={(input) => upsert.mutate(input, saveOpts(done))}
            onCancel={done}
          />
        ) : (
          <CharacterRow
            key={character.id}
            character={character}
            onClick={() => (onContinuity ? onContinuity(character) : setEditingId(character.id))}
            onEdit={() => {
              setAdding(false);
              setEditingId(character.id);
            }}
            onDelete={() => setDeleting(character)}
          />
        ),
      )}
      {adding ? (
        <CharacterForm
          defaultType={defaultType}
          isPrincipal={isPrincipal}
          isSaving={upsert.isPending}
          onSave={(input) => upsert.mutate(input, saveOpts(done))}
          onCancel={done}
        />
      ) : (
        <Button
          variant="ghost"
          size="sm"
          className="justify-self-start text-muted-foreground"
          onClick={() => {
            setEditingId(null);
            setAdding(true);
          }}
        >
          <PlusIcon />
          {t(isPrincipal ? "char_add_principal" : "char_add_extra")}
        </Button>
      )}
      {saveError && <p className="text-sm break-words text-destructive">{saveError}</p>}
      <ConfirmDeleteDialog
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        title={t("char_delete_title")}
        onConfirm={() => deleting && remove.mutate(deleting.id, deleteOpts())}
      >
        {t("char_delete_body", { name: shownDelete.current?.character_name ?? "" })}
      </ConfirmDeleteDialog>
    </div>
  );
}
