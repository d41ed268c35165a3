// The story days of the story's timeline, as cards in day order. A card opens
// its own form; under every card a closed line lists the day's scenes.

import { PlusIcon, Trash2Icon } from "lucide-react";
import { type KeyboardEvent, useId, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { errorMessage } from "../base/api/errors";
import { useLocations, useScenes, useStoryDays } from "../base/api/read-hooks";
import type { Scene, StoryDay, StoryDayInput } from "../base/api/types";
import { useDeleteStoryDay, useUpsertStoryDay } from "../base/api/write-hooks";
import { Button } from "../base/kit/button";
import { ConfirmDeleteDialog } from "../base/kit/confirm-delete-dialog";
import { ErrorLine, Form, FormActions, FormField } from "../base/kit/form";
import { Input } from "../base/kit/input";
import { LoadingView } from "../base/kit/loading-view";
import { Separator } from "../base/kit/separator";
import { useConfirmDelete } from "../base/kit/use-confirm-delete";
import { cn } from "../base/lib/cn";
import { SceneCountLine } from "./scene-count-line";
import {
  formValuesToStoryDayInput,
  nextStoryDayNumber,
  sortDaysByNumber,
  type StoryDayFormValues,
  storyDayToFormValues,
} from "./story-days";

const NO_SCENES: Scene[] = [];

type Editing = null | "new" | number;

export function StoryDaysScreen() {
  const { t } = useTranslation();
  const daysQuery = useStoryDays();
  const { data: scenes = NO_SCENES } = useScenes();
  const { data: locations } = useLocations();
  const upsertDay = useUpsertStoryDay();
  const deleteDay = useDeleteStoryDay();

  const [editing, setEditing] = useState<Editing>(null);
  // The day as it was when its form opened: a day deleted meanwhile keeps its card and form, so
  // that a save that fails with "Not found" leaves what was typed on screen.
  const [editedDay, setEditedDay] = useState<StoryDay | null>(null);
  const [formError, setFormError] = useState<string | null>(null);
  const deletion = useConfirmDelete({
    remove: (day: StoryDay) => deleteDay.mutateAsync(day.id),
  });

  const days = useMemo(() => {
    const stored = daysQuery.data ?? [];
    const gone = editedDay !== null && editing === editedDay.id && !stored.some((day) => day.id === editedDay.id);
    return sortDaysByNumber(gone ? [...stored, editedDay] : stored);
  }, [daysQuery.data, editing, editedDay]);
  const scenesByDay = useMemo(() => {
    const map = new Map<number, Scene[]>();
    for (const scene of scenes) {
      if (scene.story_day_id === null) continue;
      const list = map.get(scene.story_day_id);
      if (list) list.push(scene);
      else map.set(scene.story_day_id, [scene]);
    }
    return map;
  }, [scenes]);
  const locationsById = useMemo(
    () => new Map((locations ?? []).map((location) => [location.id, location.name])),
    [locations],
  );

  if (daysQuery.isLoading) return <LoadingView />;
  if (daysQuery.isError && !daysQuery.data) {
    return (
      <div data-view="story-days" className="flex h-full items-center justify-center p-8 text-sm text-muted-foreground">
        {t("error_loading_data")}
      </div>
    );
  }

  const nextDayNumber = nextStoryDayNumber(days);
  const open = (which: Editing, day: StoryDay | null = null) => {
    setFormError(null);
    setEditing(which);
    setEditedDay(day);
  };
  const save = (input: StoryDayInput) => {
    setFormError(null);
    upsertDay.mutate(input, {
      onSuccess: () => setEditing(null),
      onError: (error) => setFormError(t("setup_save_failed", { error: errorMessage(error) })),
    });
  };

  const form = (day: StoryDay | null) => (
    <StoryDayForm
      day={day}
      nextDayNumber={nextDayNumber}
      onSave={save}
      onCancel={() => setEditing(null)}
      isSaving={upsertDay.isPending}
      error={formError}
    />
  );

  return (
    <div data-view="story-days" className="mx-auto max-w-3xl px-8 py-8">
      <div className="mb-6 flex items-start justify-between gap-4">
        <div>
          <h1 className="font-heading text-2xl font-semibold tracking-tight">{t("story_days_heading")}</h1>
          <p className="mt-1 text-sm text-muted-foreground">{t("story_days_subtitle")}</p>
        </div>
        <Button onClick={() => open("new")} disabled={editing === "new"}>
          <PlusIcon />
          {t("day_add")}
        </Button>
      </div>

      <div className="grid gap-3">
        {editing === "new" && <div className="rounded-lg border bg-surface p-4">{form(null)}</div>}
        {days.length === 0 && editing !== "new" && (
          <p className="py-10 text-center text-sm text-muted-foreground">{t("story_days_empty")}</p>
        )}
        {days.map((day) => {
          const isEditing = editing === day.id;
          return (
            <div
              key={day.id}
              role="button"
              tabIndex={0}
              aria-label={t("scenes_day_header", { number: day.day_number })}
              data-testid="story-day-card"
              onClick={() => !isEditing && open(day.id, day)}
              onKeyDown={(event: KeyboardEvent) => {
                // Only keys on the card itself; keys typed into its form are the form's.
                if (event.target !== event.currentTarget || (event.key !== "Enter" && event.key !== " ")) return;
                event.preventDefault();
                if (!isEditing) open(day.id, day);
              }}
              className={cn(
                "grid gap-2 rounded-lg border bg-surface p-4 text-left outline-none focus-visible:ring-3 focus-visible:ring-ring/50",
                !isEditing && "cursor-pointer hover:bg-muted/40",
              )}
            >
              {isEditing ? (
                form(day)
              ) : (
                <>
                  <div className="flex items-center gap-2">
                    <span className="font-medium">{t("scenes_day_header", { number: day.day_number })}</span>
                    {day.title && <span className="min-w-0 truncate text-muted-foreground">{day.title}</span>}
                    <Button
                      variant="ghost"
                      size="icon-sm"
                      className="ml-auto"
                      aria-label={t("day_delete_title")}
                      onClick={(event) => {
                        event.stopPropagation();
                        deletion.ask(day);
                      }}
                    >
                      <Trash2Icon />
                    </Button>
                  </div>
                  {day.date && <p className="text-sm">{day.date}</p>}
                  {day.notes && <p className="text-sm whitespace-pre-wrap text-muted-foreground">{day.notes}</p>}
                </>
              )}
              <SceneCountLine scenes={scenesByDay.get(day.id) ?? NO_SCENES} locationsById={locationsById} />
            </div>
          );
        })}
      </div>

      <ConfirmDeleteDialog {...deletion.dialog} title={t("day_delete_title")}>
        <p>{t("day_delete_body", { number: deletion.shown?.day_number ?? 0 })}</p>
      </ConfirmDeleteDialog>
    </div>
  );
}

interface StoryDayFormProps {
  day: StoryDay | null;
  nextDayNumber: number;
  onSave(input: StoryDayInput): void;
  onCancel(): void;
  isSaving: boolean;
  error?: string | null;
}

export function StoryDayForm({ day, nextDayNumber, onSave, onCancel, isSaving, error }: StoryDayFormProps) {
  const { t } = useTranslation();
  const id = useId();
  const [values, setValues] = useState(() => storyDayToFormValues(day, nextDayNumber));
  const field = (key: keyof StoryDayFormValues) => ({
    id: `${id}-${key}`,
    value: values[key],
    onChange: (event: { target: { value: string } }) => setValues((current) => ({ ...current, [key]: event.target.value })),
  });

  return (
    <Form
      onSubmit={() => onSave(formValuesToStoryDayInput(values, day?.id ?? null, nextDayNumber))}
      onCancel={onCancel}
      className="grid gap-3"
      data-testid="story-day-form"
    >
      <div className="grid grid-cols-[80px_minmax(0,1fr)_140px] gap-3">
        <FormField label={t("day_number")} htmlFor={`${id}-day_number`}>
          <Input {...field("day_number")} type="number" min={1} autoFocus />
        </FormField>
        <FormField label={t("day_title")} htmlFor={`${id}-title`}>
          <Input {...field("title")} placeholder={t("day_title_placeholder")} />
        </FormField>
        <FormField label={t("day_date")} htmlFor={`${id}-date`}>
          <Input {...field("date")} placeholder={t("day_date_placeholder")} />
        </FormField>
      </div>
      <FormField label={t("day_notes")} htmlFor={`${id}-notes`}>
        <Input {...field("notes")} placeholder={t("day_notes_placeholder")} />
      </FormField>
      <Separator />
      {error && <ErrorLine>{error}</ErrorLine>}
      <FormActions onCancel={onCancel} submitLabel={day ? undefined : t("day_add")} submitDisabled={isSaving} />
    </Form>
  );
}
