// The wardrobe tab: a character's costumes, each opening its form, and the
// form that adds or edits one.

import { PencilIcon, PlusIcon, ShirtIcon, Trash2Icon } from "lucide-react";
import { type ChangeEvent, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import type { Costume, CostumeInput } from "../base/api/types";
import { Button } from "../base/kit/button";
import { Form, FormActions, FormField } from "../base/kit/form";
import { Input } from "../base/kit/input";
import { ListRow } from "../base/kit/list-row";
import { LoadingView } from "../base/kit/loading-view";
import { Separator } from "../base/kit/separator";

/** The costume being edited: none, an existing one by id, or a new one. */
export type Editing = null | number | "new";

interface WardrobeProps {
  characterId: number;
  costumes: readonly Costume[] | undefined;
  editing: Editing;
  onEdit(editing: Editing): void;
  onSave(input: CostumeInput): void;
  onDelete(costume: Costume): void;
  isSaving: boolean;
}

export function Wardrobe({ characterId, costumes, editing, onEdit, onSave, onDelete, isSaving }: WardrobeProps) {
  const { t } = useTranslation();
  if (!costumes) return <LoadingView />;
  const form = (costume?: Costume) => (
    <CostumeForm
      key={costume?.id ?? "new"}
      characterId={characterId}
      costume={costume}
      onSave={onSave}
      onCancel={() => onEdit(null)}
      isSaving={isSaving}
    />
  );
  return (
    <div className="grid max-w-3xl gap-1.5">
      {costumes.length === 0 && editing !== "new" && (
        <p className="py-8 text-center text-sm text-muted-foreground">{t("costumes_no_costumes")}</p>
      )}
      {costumes.map((costume) =>
        editing === costume.id ? (
          form(costume)
        ) : (
          <ListRow
            key={costume.id}
            className="px-3 py-2.5 transition-colors hover:bg-muted/60"
            onClick={() => onEdit(costume.id)}
            identifier={<ShirtIcon aria-hidden className="size-4 shrink-0 text-muted-foreground" />}
            content={
              <div className="min-w-0" data-testid="costume-row">
                <div className="truncate text-sm font-medium">{costume.name}</div>
                {costume.description && <div className="truncate text-sm text-muted-foreground">{costume.description}</div>}
                {costume.notes && <div className="truncate text-xs text-muted-foreground italic">{costume.notes}</div>}
              </div>
            }
            actions={
              <>
                <Button
                  variant="ghost"
                  size="icon-sm"
                  aria-label={t("edit")}
                  onClick={(event) => {
                    event.stopPropagation();
                    onEdit(costume.id);
                  }}
                >
                  <PencilIcon />
                </Button>
                <Button
                  variant="ghost"
                  size="icon-sm"
                  aria-label={t("delete")}
                  onClick={(event) => {
                    event.stopPropagation();
                    onDelete(costume);
                  }}
                >
                  <Trash2Icon />
                </Button>
              </>
            }
          />
        ),
      )}
      {editing === "new" ? (
        form()
      ) : (
        <div>
          <Button variant="ghost" size="sm" onClick={() => onEdit("new")}>
            <PlusIcon />
            {t("costumes_add_costume")}
          </Button>
        </div>
      )}
    </div>
  );
}

/** The record a costume form sends: the name trimmed, description and notes trimmed or none. */
export function costumeRecord(
  characterId: number,
  costume: Costume | undefined,
  values: { name: string; description: string; notes: string },
): CostumeInput {
  const optional = (text: string) => (text.trim() === "" ? null : text.trim());
  return {
    ...(costume ? { id: costume.id } : {}),
    character_id: characterId,
    name: values.name.trim(),
    description: optional(values.description),
    notes: optional(values.notes),
  };
}

interface CostumeFormProps {
  characterId: number;
  costume?: Costume;
  onSave(input: CostumeInput): void;
  onCancel(): void;
  isSaving: boolean;
}

export function CostumeForm({ characterId, costume, onSave, onCancel, isSaving }: CostumeFormProps) {
  const { t } = useTranslation();
  const id = useId();
  const [values, setValues] = useState({
    name: costume?.name ?? "",
    description: costume?.description ?? "",
    notes: costume?.notes ?? "",
  });
  const canSave = !isSaving && values.name.trim() !== "";
  const field = (key: keyof typeof values) => ({
    id: `${id}-${key}`,
    value: values[key],
    onChange: (event: ChangeEvent<HTMLInputElement>) => setValues({ ...values, [key]: event.target.value }),
  });

  const submit = () => {
    if (values.name.trim() === "") return;
    onSave(costumeRecord(characterId, costume, values));
  };

  return (
    <Form className="grid gap-3 rounded-md border bg-surface p-4" onSubmit={submit} onCancel={onCancel}>
      <FormField htmlFor={`${id}-name`} label={t("costumes_name")}>
        <Input autoFocus placeholder={t("costumes_name_placeholder")} {...field("name")} />
      </FormField>
      <FormField htmlFor={`${id}-description`} label={t("costumes_description")}>
        <Input placeholder={t("costumes_description_placeholder")} {...field("description")} />
      </FormField>
      <FormField htmlFor={`${id}-notes`} label={t("costumes_notes")}>
        <Input placeholder={t("costumes_notes_placeholder")} {...field("notes")} />
      </FormField>
      <Separator />
      <FormActions onCancel={onCancel} submitDisabled={!canSave} />
    </Form>
  );
}
