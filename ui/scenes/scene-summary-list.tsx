// Compact chips of the scenes that use a story day, location or detail. The
// second line shows the stored values (INT · DAY · Studio) in every language.

import { useTranslation } from "react-i18next";
import { compareScenes } from "../base/api/sort";
import type { Scene } from "../base/api/types";

interface SceneSummaryListProps {
  scenes: readonly Scene[];
  locationsById: ReadonlyMap<number, string>;
}

export function SceneSummaryList({ scenes, locationsById }: SceneSummaryListProps) {
  const { t } = useTranslation();
  if (scenes.length === 0) {
    return <p className="text-xs text-muted-foreground italic">{t("scenes_none_assigned")}</p>;
  }
  return (
    <ul className="flex flex-wrap gap-1.5">
      {[...scenes].sort(compareScenes).map((scene) => {
        const location = scene.location_id === null ? undefined : locationsById.get(scene.location_id);
        const facts = [scene.int_ext, scene.time_of_day, location].filter(Boolean).join(" · ");
        return (
          <li
            key={scene.id}
            title={scene.synopsis ?? undefined}
            data-testid="scene-chip"
            className="min-w-12 rounded-md border bg-background px-2 py-1 leading-tight dark:bg-input/30"
          >
            <div className="font-mono text-xs font-semibold">{scene.scene_number}</div>
            {facts && <div className="text-[0.6875rem] text-muted-foreground">{facts}</div>}
          </li>
        );
      })}
    </ul>
  );
}
