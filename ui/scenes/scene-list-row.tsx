import { CalendarIcon, Trash2Icon, UsersIcon } from "lucide-react";
import { memo } from "react";
import { useTranslation } from "react-i18next";
import type { Character, Scene } from "../base/api/types";
import { Badge } from "../base/kit/badge";
import { Button } from "../base/kit/button";
import { ListRow } from "../base/kit/list-row";
import { enumLabelKey } from "../shared/scene-enums";

export interface SceneListRowProps {
  scene: Scene;
  characters: readonly Character[];
  storyDayNumber: number | null;
  locationName: string | null;
  locationDetailName: string | null;
  onEdit(scene: Scene): void;
  onDelete(scene: Scene): void;
}

// Memoised: a list of thousands of scenes re-renders only the lines whose data changed.
export const SceneListRow = memo(function SceneListRow({
  scene,
  characters,
  storyDayNumber,
  locationName,
  locationDetailName,
  onEdit,
  onDelete,
}: SceneListRowProps) {
  const { t } = useTranslation();
  const enums = [scene.int_ext, scene.time_of_day, scene.weather, scene.baseline_condition]
    .filter((value) => value !== null)
    .map((value) => t(enumLabelKey(value)));
  const facts = [...enums, locationName, locationDetailName].filter(Boolean).join(" · ");

  return (
    <ListRow
      className="px-3 py-2 hover:bg-muted/50"
      onClick={() => onEdit(scene)}
      identifier={
        <span className="w-14 shrink-0 self-start pt-0.5 font-mono text-sm font-semibold">
          {scene.scene_number || "—"}
        </span>
      }
      content={
        <div className="grid gap-0.5 text-sm">
          <div className="flex min-w-0 flex-wrap items-center gap-x-2 gap-y-0.5">
            {scene.title && <span className="font-medium">{scene.title}</span>}
            {facts && <span className="text-muted-foreground">{facts}</span>}
            {storyDayNumber !== null && (
              <Badge variant="outline" className="font-normal">
                {t("scenes_day_header", { number: storyDayNumber })}
              </Badge>
            )}
          </div>
          {scene.shooting_date && (
            <div className="flex items-center gap-1.5 text-xs text-muted-foreground">
              <CalendarIcon className="size-3.5" />
              {scene.shooting_date}
            </div>
          )}
          {scene.synopsis && <div className="truncate text-muted-foreground">{scene.synopsis}</div>}
          {characters.length > 0 && (
            <div className="flex items-start gap-1.5 text-xs text-muted-foreground">
              <UsersIcon className="mt-px size-3.5 shrink-0" />
              <span>{characters.map((character) => character.character_name).join(", ")}</span>
            </div>
          )}
        </div>
      }
      actions={
        <Button
          variant="ghost"
          size="icon-sm"
          aria-label={t("scenes_delete_title")}
          onClick={(event) => {
            event.stopPropagation();
            onDelete(scene);
          }}
        >
          <Trash2Icon />
        </Button>
      }
    />
  );
});
