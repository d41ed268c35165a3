// The scenes tab of a character's costumes: per scene, the costume worn, its
// notes and whether the scene shows on the costume sheet.

import { memo, useMemo, useRef } from "react";
import { useTranslation } from "react-i18next";
import { enumLabelKey } from "../shared/scene-enums";
import { useCharacterContinuity } from "../base/api/read-hooks";
import type { Costume, CostumeAssignment, Scene, SceneWithCoCharacters, StoryDay } from "../base/api/types";
import {
  useRemoveCostumeFromScene,
  useSetCostumeAssignmentVisibility,
  useSetSceneCharacterCostume,
  useUpdateCostumeAssignment,
} from "../base/api/write-hooks";
import { Badge } from "../base/kit/badge";
import { LoadingView } from "../base/kit/loading-view";
import { useStableCallback } from "../base/lib/use-latest";
import { assignmentsBySceneOf } from "../print/page-model";
import { printedSceneNumber } from "../print/print-text";
import type { NotesDrafts } from "./costume-notes";
import { AssignmentNotesCell, type AssignmentNotesWrite, useNotesDrafts } from "./costume-notes-cell";
import { type ListItem, VirtualRows } from "./costume-virtual-rows";
import { CostumeSelect, type CostumeWrite } from "./costume-select";

/** How a screen hears about the writes of its rows: success clears its error line, failure fills it. */
export interface WriteEvents {
  onSuccess(): void;
  onError(error: unknown): void;
}

/** The badges of a scene's interior/exterior value and time of day, when set. */
export function SceneEnumBadges({ scene }: { scene: Scene }) {
  const { t } = useTranslation();
  const values = [scene.int_ext, scene.time_of_day].filter((value) => value !== null);
  return values.map((value) => (
    <Badge key={value} variant="secondary" className="h-4.5 px-1.5 text-[0.7rem]">
      {t(enumLabelKey(value))}
    </Badge>
  ));
}

export function DayBar({ storyDay }: { storyDay: StoryDay }) {
  const { t } = useTranslation();
  return (
    <div className="border-y bg-muted/60 px-3 py-1.5 text-sm font-semibold">
      {t("scenes_day_header", { number: storyDay.day_number })}
      {storyDay.title && <span className="font-normal text-muted-foreground"> — {storyDay.title}</span>}
    </div>
  );
}

export function UnassignedBar() {
  const { t } = useTranslation();
  return <div className="border-y bg-muted/30 px-3 py-1.5 text-sm font-medium text-muted-foreground">{t("scenes_unassigned")}</div>;
}

interface CostumeSceneAssignmentsProps {
  characterId: number;
  costumes: readonly Costume[];
  assignments: readonly CostumeAssignment[] | undefined;
  events: WriteEvents;
}

export function CostumeSceneAssignments({ characterId, costumes, assignments, events }: CostumeSceneAssignmentsProps) {
  const { t } = useTranslation();
  const { data: continuity } = useCharacterContinuity(characterId);
  const byScene = useMemo(() => assignmentsBySceneOf(assignments), [assignments]);
  const setCostume = useSetSceneCharacterCostume(characterId);
  const removeCostume = useRemoveCostumeFromScene(characterId);
  const updateNotes = useUpdateCostumeAssignment(characterId);
  const setVisibility = useSetCostumeAssignmentVisibility(characterId);
  const scroll = useRef<HTMLDivElement>(null);

  // mutateAsync, not mutate: every call reports its own outcome, also when another one follows quickly.
  const report = (write: Promise<unknown>) => write.then(events.onSuccess, events.onError);
  const onSet = useStableCallback<Parameters<CostumeWrite>, void>((vars) => void report(setCostume.mutateAsync(vars)));
  const onRemove = useStableCallback<Parameters<CostumeWrite>, void>((vars) => void report(removeCostume.mutateAsync(vars)));
  const onVisibility = useStableCallback((vars: { sceneId: number; costumeId: number; showInCostumeSheet: boolean }) =>
    void report(setVisibility.mutateAsync(vars)),
  );
  const writeNotes = useStableCallback<Parameters<AssignmentNotesWrite>, Promise<unknown>>((vars) =>
    updateNotes.mutateAsync(vars),
  );
  const drafts = useNotesDrafts({ onSaved: () => events.onSuccess(), onFailed: (error) => events.onError(error) });

  if (!continuity) return <LoadingView />;
  const days = continuity.story_days.filter((day) => day.scenes.length > 0);
  if (days.length === 0 && continuity.unassigned_scenes.length === 0) {
    return <p className="py-10 text-center text-sm text-muted-foreground">{t("costumes_no_scenes")}</p>;
  }
  const rows = (entries: readonly SceneWithCoCharacters[]): ListItem[] =>
    entries.map((entry) => ({
      key: `scene-${entry.scene.id}`,
      estimate: 76,
      render: () => (
        <CostumeSceneRow
          scene={entry.scene}
          costumes={costumes}
          assignment={byScene.get(entry.scene.id) ?? null}
          onSet={onSet}
          onRemove={onRemove}
          onVisibility={onVisibility}
          writeNotes={writeNotes}
          drafts={drafts}
        />
      ),
    }));
  const items: ListItem[] = [
    ...days.flatMap((day, index) => [
      { key: `day-${index}-${day.story_day.id}`, estimate: 34, render: () => <DayBar storyDay={day.story_day} /> },
      ...rows(day.scenes),
    ]),
    ...(continuity.unassigned_scenes.length > 0
      ? [{ key: "unassigned", estimate: 34, render: () => <UnassignedBar /> }, ...rows(continuity.unassigned_scenes)]
      : []),
  ];

  return (
    <div ref={scroll} className="min-h-0 flex-1 overflow-auto rounded-md border" data-testid="assignments-body">
      {costumes.length === 0 && (
        <div className="border-b bg-muted/60 px-3 py-2 text-sm text-muted-foreground">{t("costumes_no_wardrobe_hint")}</div>
      )}
      <VirtualRows items={items} scrollRef={scroll} />
    </div>
  );
}

interface CostumeSceneRowProps {
  scene: Scene;
  costumes: readonly Costume[];
  assignment: CostumeAssignment | null;
  onSet: CostumeWrite;
  onRemove: CostumeWrite;
  onVisibility(vars: { sceneId: number; costumeId: number; showInCostumeSheet: boolean }): void;
  writeNotes: AssignmentNotesWrite;
  drafts: NotesDrafts;
}

const CostumeSceneRow = memo(function CostumeSceneRow({
  scene,
  costumes,
  assignment,
  onSet,
  onRemove,
  onVisibility,
  writeNotes,
  drafts,
}: CostumeSceneRowProps) {
  const { t } = useTranslation();
  return (
    <div
      data-testid="scene-row"
      data-scene-id={scene.id}
      className="grid grid-cols-[22%_38%_40%] items-start gap-y-1 border-b px-1 py-2"
    >
      <div className="min-w-0 px-2">
        <div className="flex flex-wrap items-center gap-1.5">
          <span className="font-mono text-sm font-semibold" data-testid="scene-number">
            {printedSceneNumber(scene, true)}
          </span>
          <SceneEnumBadges scene={scene} />
        </div>
        {scene.title && <div className="mt-0.5 truncate text-xs text-muted-foreground">{scene.title}</div>}
      </div>
      <div className="grid min-w-0 gap-1.5 px-2">
        <CostumeSelect sceneId={scene.id} costumes={costumes} assignment={assignment} onSet={onSet} onRemove={onRemove} />
        {assignment && (
          <label className="flex items-center gap-2 text-xs text-muted-foreground">
            <input
              type="checkbox"
              className="size-3.5 accent-primary"
              checked={assignment.show_in_costume_sheet}
              onChange={(event) =>
                onVisibility({ sceneId: scene.id, costumeId: assignment.costume_id, showInCostumeSheet: event.target.checked })
              }
            />
            {t("costumes_show_in_sheet")}
          </label>
        )}
      </div>
      <div className="min-w-0 px-2">
        <AssignmentNotesCell drafts={drafts} sceneId={scene.id} assignment={assignment} writeNotes={writeNotes} />
      </div>
    </div>
  );
});
