// The inline form of one scene in the scene list. Save (or Enter) writes it,
// Escape discards it, and a press outside the form writes it when anything
// was changed. A form that goes away with changes (the view switches, the
// project closes) writes them too, as a press outside would have. A new scene
// is only a form until its first save stores it, characters and all, in one
// write: whenever the page goes, the file holds it whole or not at all.

import { useQueryClient } from "@tanstack/react-query";
import { memo, useEffect, useId, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { resolveSceneLocation } from "../base/api/commands";
import { errorMessage } from "../base/api/errors";
import type { Location, LocationDetail, NewSceneInput, Scene, SceneInput, StoryDay } from "../base/api/types";
import { registerFlush } from "../base/api/pending-writes";
import { invalidateTableWrite } from "../base/api/write-hooks";
import { ErrorLine, Form, FormActions, FormField } from "../base/kit/form";
import { Input } from "../base/kit/input";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../base/kit/select";
import { Separator } from "../base/kit/separator";
import { cn } from "../base/lib/cn";
import { useClickOutside } from "../base/lib/use-click-outside";
import { useLatest, useStableCallback } from "../base/lib/use-latest";
import { SceneCharactersField, SceneCharactersPicker } from "./scene-characters-field";
import {
  BASELINE_CONDITION_VALUES,
  enumLabelKey,
  INT_EXT_VALUES,
  NONE_SELECT_VALUE,
  type SceneEnumValue,
  TIME_OF_DAY_VALUES,
  WEATHER_VALUES,
} from "../shared/scene-enums";
import {
  detailNamesFor,
  formValuesDiffer,
  formValuesToNewSceneInput,
  formValuesToSceneInput,
  locationToResolve,
  NEW_SCENE_FORM_VALUES,
  type SceneFormValues,
  type SceneLocationIds,
  sceneToFormValues,
} from "./scene-form-values";

export interface SceneEditFormProps {
  /** Null for a new scene, which the form's first save stores. */
  scene: Scene | null;
  storyDays: readonly StoryDay[];
  locations: readonly Location[];
  allLocationDetails: readonly LocationDetail[];
  /** Writes the scene; the form is closed by its owner when this succeeds. */
  onSave(input: SceneInput): Promise<void>;
  /** Stores a new scene with the characters chosen for it; the form is closed by its owner when this succeeds. */
  onCreate(input: NewSceneInput, characterIds: readonly number[]): Promise<Scene>;
  onCancel(): void;
  isSaving: boolean;
  /** Reports a failure of a save that finished after the form was closed. */
  onLateFailure?(message: string): void;
}

// The value of each field draws it on the plain background, an empty one stays transparent.
const filledClass = (value: string) =>
  value !== "" && value !== NONE_SELECT_VALUE ? "bg-background dark:bg-input/40" : "bg-transparent dark:bg-transparent";

// Memoised: the list around it re-renders on every scroll frame.
export const SceneEditForm = memo(function SceneEditForm({
  scene,
  storyDays,
  locations,
  allLocationDetails,
  onSave,
  onCreate,
  onCancel,
  isSaving,
  onLateFailure,
}: SceneEditFormProps) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const formRef = useRef<HTMLFormElement>(null);
  const ids = useId();
  // The values the form opened with: a refetch of the scene list while the
  // form is open must not count as a change, nor overwrite what is typed.
  const [initial] = useState(() =>
    scene ? sceneToFormValues(scene, locations, allLocationDetails) : NEW_SCENE_FORM_VALUES,
  );
  const [values, setValues] = useState(initial);
  // A new scene's characters, held until the scene is stored with them.
  const [newCharacterIds, setNewCharacterIds] = useState<readonly number[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const latestValues = useLatest(values);
  const latestCharacterIds = useLatest(newCharacterIds);
  // The scene the form writes to: none until a new scene's first save has stored it.
  const storedId = useRef(scene?.id ?? null);
  // Cancelled, or saved with nothing typed since: nothing is left to write when the form goes.
  const closed = useRef(false);
  const mounted = useRef(true);
  const running = useRef<Promise<void> | null>(null);

  const set = <K extends keyof SceneFormValues>(key: K, value: SceneFormValues[K]) => {
    setError(null);
    setValues((current) => ({
      ...current,
      [key]: value,
      ...(key === "location_name" ? { location_detail_name: "" } : {}),
    }));
  };

  const changed = () =>
    formValuesDiffer(initial, latestValues.current) || (scene === null && latestCharacterIds.current.length > 0);

  const save = useStableCallback((): Promise<void> => {
    if (running.current) return running.current;
    const submitted = latestValues.current;
    const characterIds = latestCharacterIds.current;
    setBusy(true);
    setError(null);
    const run = (async () => {
      try {
        let locationIds: SceneLocationIds = { location_id: null, location_detail_id: null };
        const wanted = locationToResolve(submitted);
        if (wanted) {
          locationIds = await resolveSceneLocation(wanted.name, wanted.detailName);
          void invalidateTableWrite(queryClient, "sceneLocation");
        }
        const id = storedId.current;
        if (id === null) {
          storedId.current = (await onCreate(formValuesToNewSceneInput(submitted, locationIds), characterIds)).id;
        } else {
          await onSave(formValuesToSceneInput(id, submitted, locationIds));
        }
        // What was typed while the save ran is still to be written when the form goes.
        closed.current = !formValuesDiffer(submitted, latestValues.current);
      } catch (failure) {
        const message = t("setup_save_failed", { error: errorMessage(failure) });
        if (mounted.current) setError(message);
        else onLateFailure?.(message);
      } finally {
        running.current = null;
        if (mounted.current) setBusy(false);
      }
    })();
    running.current = run;
    return run;
  });

  // What a press outside would do, for whoever needs the form settled first.
  const flush = useStableCallback((): Promise<void> => {
    if (running.current) return running.current;
    if (!closed.current && changed()) return save();
    return Promise.resolve();
  });

  useEffect(() => {
    mounted.current = true;
    const unregister = registerFlush(flush);
    return () => {
      mounted.current = false;
      unregister();
      void flush();
    };
  }, [flush]);

  useClickOutside(
    formRef,
    useStableCallback(() => {
      if (changed()) void save();
    }),
  );

  const cancel = () => {
    closed.current = true;
    onCancel();
  };

  const detailNames = detailNamesFor(values.location_name, locations, allLocationDetails);
  const text = (key: keyof SceneFormValues) => ({
    id: `${ids}-${key}`,
    value: values[key],
    onChange: (event: { target: { value: string } }) => set(key, event.target.value),
    className: filledClass(values[key]),
  });

  return (
    // Escape inside an open list or picker closes that layer alone: the layer takes the key first.
    <Form
      ref={formRef}
      onSubmit={() => void save()}
      onCancel={cancel}
      data-testid="scene-edit-form"
      className="grid gap-3 rounded-lg border bg-muted/60 p-4 shadow-sm dark:bg-muted/30"
    >
      <div className="grid grid-cols-[80px_80px_minmax(0,1fr)_140px] gap-3">
        <FormField label={t("scene_number")} htmlFor={`${ids}-scene_number`}>
          <Input {...text("scene_number")} placeholder="1A" autoFocus />
        </FormField>
        <FormField label={t("scene_episode")} htmlFor={`${ids}-episode`}>
          <Input {...text("episode")} placeholder={t("scene_episode")} />
        </FormField>
        <FormField label={t("scene_story_day")} htmlFor={`${ids}-story_day_id`}>
          <Select value={values.story_day_id} onValueChange={(value) => set("story_day_id", value)}>
            <SelectTrigger id={`${ids}-story_day_id`} className={cn("w-full data-[size=default]:h-8", filledClass(values.story_day_id))}>
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              <SelectItem value={NONE_SELECT_VALUE}>{t("scene_none")}</SelectItem>
              {storyDays.map((day) => (
                <SelectItem key={day.id} value={String(day.id)}>
                  {t("scenes_day_header", { number: day.day_number })}
                  {day.title ? ` — ${day.title}` : ""}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </FormField>
        <FormField label={t("scene_shoot_date")} htmlFor={`${ids}-shooting_date`}>
          <Input {...text("shooting_date")} type="date" />
        </FormField>
      </div>

      <div className="grid grid-cols-4 gap-3">
        <EnumSelectField
          label={t("scene_int_ext")}
          value={values.int_ext}
          values={INT_EXT_VALUES}
          onChange={(value) => set("int_ext", value)}
        />
        <EnumSelectField
          label={t("scene_time_of_day")}
          value={values.time_of_day}
          values={TIME_OF_DAY_VALUES}
          onChange={(value) => set("time_of_day", value)}
        />
        <FormField label={t("scene_location")} htmlFor={`${ids}-location_name`}>
          <Input {...text("location_name")} list={`${ids}-locations`} placeholder={t("scene_location_placeholder")} />
          <datalist id={`${ids}-locations`}>
            {locations.map((location) => (
              <option key={location.id} value={location.name} />
            ))}
          </datalist>
        </FormField>
        <FormField label={t("scene_location_detail")} htmlFor={`${ids}-location_detail_name`}>
          <Input
            {...text("location_detail_name")}
            list={`${ids}-details`}
            placeholder={t("scene_location_detail_placeholder")}
            disabled={values.location_name.trim() === ""}
          />
          <datalist id={`${ids}-details`}>
            {detailNames.map((name) => (
              <option key={name} value={name} />
            ))}
          </datalist>
        </FormField>
      </div>

      <FormField label={t("scene_title")} htmlFor={`${ids}-title`}>
        <Input {...text("title")} placeholder={t("scene_title_placeholder")} />
      </FormField>
      <FormField label={t("scene_synopsis")} htmlFor={`${ids}-synopsis`}>
        <textarea
          {...text("synopsis")}
          rows={3}
          placeholder={t("scene_synopsis_placeholder")}
          className={cn(
            "w-full min-w-0 resize-y rounded-lg border border-input px-2.5 py-1.5 text-base outline-none placeholder:text-muted-foreground focus-visible:border-ring focus-visible:ring-3 focus-visible:ring-ring/50 md:text-sm",
            filledClass(values.synopsis),
          )}
        />
      </FormField>
      <FormField label={t("scene_notes")} htmlFor={`${ids}-notes`}>
        <Input {...text("notes")} placeholder={t("scene_notes_placeholder")} />
      </FormField>

      <div className="grid grid-cols-3 gap-3">
        <FormField label={t("scene_pages")} htmlFor={`${ids}-page_count`}>
          <Input {...text("page_count")} placeholder={t("scene_pages_placeholder")} />
        </FormField>
        <EnumSelectField
          label={t("scene_weather")}
          value={values.weather}
          values={WEATHER_VALUES}
          onChange={(value) => set("weather", value)}
        />
        <EnumSelectField
          label={t("scene_baseline")}
          value={values.baseline_condition}
          values={BASELINE_CONDITION_VALUES}
          onChange={(value) => set("baseline_condition", value)}
        />
      </div>

      {scene ? (
        <SceneCharactersField sceneId={scene.id} />
      ) : (
        <SceneCharactersPicker
          selectedIds={newCharacterIds}
          onAdd={(id) => {
            setError(null);
            setNewCharacterIds((chosen) => (chosen.includes(id) ? chosen : [...chosen, id]));
          }}
          onRemove={(id) => {
            setError(null);
            setNewCharacterIds((chosen) => chosen.filter((other) => other !== id));
          }}
        />
      )}

      <Separator />
      {error && <ErrorLine>{error}</ErrorLine>}
      <FormActions onCancel={cancel} submitDisabled={busy || isSaving} />
    </Form>
  );
});

interface EnumSelectFieldProps {
  label: string;
  value: string;
  values: readonly SceneEnumValue[];
  onChange(value: string): void;
}

export function EnumSelectField({ label, value, values, onChange }: EnumSelectFieldProps) {
  const { t } = useTranslation();
  const id = useId();
  return (
    <FormField label={label} htmlFor={id}>
      <Select value={value} onValueChange={onChange}>
        <SelectTrigger id={id} className={cn("w-full data-[size=default]:h-8", filledClass(value))}>
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          <SelectItem value={NONE_SELECT_VALUE}>—</SelectItem>
          {values.map((option) => (
            <SelectItem key={option} value={option}>
              {t(enumLabelKey(option))}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </FormField>
  );
}
