import { PlusIcon } from "lucide-react";
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useDeleteCharacter, useUpsertCharacter } from "../base/api/write-hooks";
import type { Character, CharacterInput, CharacterType } from "../base/api/types";
import { Button } from "../base/kit/button";
import { ConfirmDeleteDialog } from "../base/kit/confirm-delete-dialog";
import { ErrorLine } from "../base/kit/form";
import { useConfirmDelete } from "../base/kit/use-confirm-delete";
import { useSaveError } from "../base/api/use-save-error";
import { CharacterForm } from "./character-form";
import { CharacterRow } from "./character-row";

interface CharacterListProps {
  /** Already sorted. */
  characters: readonly Character[];
  defaultType: Extract<CharacterType, "principal" | "extra">;
  emptyLabel: string;
  onContinuity?(character: Character): void;
}

/** What a click in the list opens: a character's form, the form for a new one, or a character's continuity. */
type ListTarget = { kind: "edit"; id: number } | { kind: "add" } | { kind: "continuity"; character: Character };

/** The cast as a list, each character editable in an inline form. */
export function CharacterList({ characters, defaultType, emptyLabel, onContinuity }: CharacterListProps) {
  const { t } = useTranslation();
  const [editingId, setEditingId] = useState<number | null>(null);
  const [adding, setAdding] = useState(false);
  const upsert = useUpsertCharacter();
  const remove = useDeleteCharacter();
  // A failed save says so and the form stays open; a failed delete says why in its dialog.
  const { saveError, saveOpts } = useSaveError();
  const deletion = useConfirmDelete<Character>({
    remove: (character) => remove.mutateAsync(character.id),
  });
  const isPrincipal = defaultType === "principal";

  const done = () => {
    setEditingId(null);
    setAdding(false);
  };
  const open = (target: ListTarget) => {
    if (target.kind === "continuity") return onContinuity?.(target.character);
    setAdding(target.kind === "add");
    setEditingId(target.kind === "edit" ? target.id : null);
  };

  // A press outside an open form saves it, and the click that follows (another character, its
  // pencil, Add) opens what was clicked once that save has succeeded; after a failure the form
  // stays open with its error and the click is dropped.
  const saving = useRef<{ next: ListTarget | null } | null>(null);
  const save = (input: CharacterInput) => {
    const pending = { next: null as ListTarget | null };
    saving.current = pending;
    const { onSuccess, onError } = saveOpts();
    upsert.mutate(input, {
      onSuccess: () => {
        onSuccess();
        if (saving.current === pending) saving.current = null;
        if (pending.next) open(pending.next);
        else done();
      },
      onError: (error) => {
        onError(error);
        if (saving.current === pending) saving.current = null;
      },
    });
  };
  const go = (target: ListTarget) => {
    if (saving.current) saving.current.next = target;
    else open(target);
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
            onSave={save}
            onCancel={done}
          />
        ) : (
          <CharacterRow
            key={character.id}
            character={character}
            onClick={() => go(onContinuity ? { kind: "continuity", character } : { kind: "edit", id: character.id })}
            onEdit={() => go({ kind: "edit", id: character.id })}
            onDelete={() => deletion.ask(character)}
          />
        ),
      )}
      {adding ? (
        <CharacterForm
          defaultType={defaultType}
          isPrincipal={isPrincipal}
          isSaving={upsert.isPending}
          onSave={save}
          onCancel={done}
        />
      ) : (
        <Button
          variant="ghost"
          size="sm"
          className="justify-self-start text-muted-foreground"
          onClick={() => go({ kind: "add" })}
        >
          <PlusIcon />
          {t(isPrincipal ? "char_add_principal" : "char_add_extra")}
        </Button>
      )}
      {saveError && <ErrorLine>{saveError}</ErrorLine>}
      <ConfirmDeleteDialog {...deletion.dialog} title={t("char_delete_title")}>
        {t("char_delete_body", { name: deletion.shown?.character_name ?? "" })}
      </ConfirmDeleteDialog>
    </div>
  );
}
