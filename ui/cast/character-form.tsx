import { useId, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { Character, CharacterInput, CharacterType } from "../base/api/types";
import { Form, FormActions, FormField } from "../base/kit/form";
import { Input } from "../base/kit/input";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../base/kit/select";
import { Separator } from "../base/kit/separator";
import { useClickOutside } from "../base/lib/use-click-outside";
import { type CharacterFormValues, formToCharacterInput, NON_PRINCIPAL_TYPES } from "./character-columns";

interface CharacterFormProps {
  /** The character being edited; none when adding. */
  character?: Character;
  defaultType: CharacterType;
  isPrincipal: boolean;
  onSave(input: CharacterInput): void;
  onCancel(): void;
  isSaving: boolean;
}

/** The list's inline form: saved by its button, Enter or a press outside; Escape cancels. */
export function CharacterForm({ character, defaultType, isPrincipal, onSave, onCancel, isSaving }: CharacterFormProps) {
  const { t } = useTranslation();
  const ids = { name: useId(), actor: useId(), role: useId(), type: useId(), quantity: useId(), notes: useId() };
  const formRef = useRef<HTMLFormElement>(null);
  const [values, setValues] = useState<CharacterFormValues>(() => ({
    name: character?.character_name ?? "",
    actor: character?.actor_name ?? "",
    role: character?.role_number ?? "",
    type: character?.character_type ?? defaultType,
    quantity: String(character?.quantity ?? 1),
    notes: character?.notes ?? "",
  }));
  const set = (field: keyof CharacterFormValues) => (value: string) => setValues((v) => ({ ...v, [field]: value }));
  const canSave = values.name.trim() !== "" && !isSaving;

  const save = () => {
    if (!canSave) return;
    onSave(formToCharacterInput(values, character?.id, isPrincipal));
  };
  useClickOutside(formRef, save);

  return (
    <Form
      ref={formRef}
      data-slot="character-form"
      className="grid gap-3 rounded-md border bg-surface p-3"
      onSubmit={save}
      onCancel={onCancel}
    >
      <div className="grid grid-cols-[1fr_1fr_5rem] gap-3">
        <FormField htmlFor={ids.name} label={t("char_name")}>
          <Input
            id={ids.name}
            autoFocus
            value={values.name}
            placeholder={t("char_name_placeholder")}
            onChange={(event) => set("name")(event.target.value)}
          />
        </FormField>
        <FormField htmlFor={ids.actor} label={t("char_actor")}>
          <Input
            id={ids.actor}
            value={values.actor}
            placeholder={t("char_actor_placeholder")}
            onChange={(event) => set("actor")(event.target.value)}
          />
        </FormField>
        <FormField htmlFor={ids.role} label={t("char_role_number")}>
          <Input id={ids.role} value={values.role} placeholder="#" onChange={(event) => set("role")(event.target.value)} />
        </FormField>
      </div>
      {!isPrincipal && (
        <div className="flex gap-3">
          <FormField htmlFor={ids.type} label={t("char_type")}>
            <Select value={values.type} onValueChange={set("type")}>
              <SelectTrigger id={ids.type} className="w-[140px]">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                {NON_PRINCIPAL_TYPES.map((type) => (
                  <SelectItem key={type} value={type}>
                    {t(`char_type_${type}`)}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </FormField>
          <FormField htmlFor={ids.quantity} label={t("char_qty")}>
            <Input
              id={ids.quantity}
              type="number"
              min={1}
              className="w-20"
              value={values.quantity}
              onChange={(event) => set("quantity")(event.target.value)}
            />
          </FormField>
        </div>
      )}
      <FormField htmlFor={ids.notes} label={t("scene_notes")}>
        <Input
          id={ids.notes}
          value={values.notes}
          placeholder={t("char_notes_placeholder")}
          onChange={(event) => set("notes")(event.target.value)}
        />
      </FormField>
      <Separator />
      <FormActions onCancel={onCancel} submitLabel={character ? undefined : t("add")} submitDisabled={!canSave} />
    </Form>
  );
}
