// The scene table's column choice: principals and extras split or together,
// and which columns show. Stored in the project settings at the click.

import { Columns3Icon } from "lucide-react";
import { useTranslation } from "react-i18next";
import { useSceneTableSettings } from "../base/api/project-settings-hooks";
import { Badge } from "../base/kit/badge";
import { Button } from "../base/kit/button";
import { Popover, PopoverContent, PopoverTrigger } from "../base/kit/popover";
import { visibleHideableColumns } from "./scene-table-columns";

export function SceneColumnsMenu() {
  const { t } = useTranslation();
  const { splitChars, isHidden, toggleColumn, toggleSplit } = useSceneTableSettings();
  const listed = visibleHideableColumns(splitChars);
  const hiddenCount = listed.filter(({ column }) => isHidden(column.name)).length;
  return (
    <Popover>
      <PopoverTrigger asChild>
        <Button variant="outline" size="sm">
          <Columns3Icon />
          {t("scenes_columns_menu")}
          {hiddenCount > 0 && <Badge className="h-4 min-w-4 px-1">{hiddenCount}</Badge>}
        </Button>
      </PopoverTrigger>
      <PopoverContent align="end" sideOffset={4} className="w-56 p-2" aria-label={t("scenes_columns_menu")}>
        <label className="flex items-start gap-2 rounded-md px-1 py-1 text-sm">
          <input type="checkbox" className="mt-0.5 size-4 shrink-0 accent-primary" checked={splitChars} onChange={toggleSplit} />
          {t("settings_split_character_columns")}
        </label>
        <div role="separator" className="my-2 h-px bg-border" />
        <p className="px-1 pb-1 text-xs font-medium text-muted-foreground">{t("scenes_columns_visible")}</p>
        <div className="max-h-64 overflow-y-auto">
          {listed.map(({ column }) => (
            <label key={column.name} className="flex items-center gap-2 rounded-md px-1 py-1 text-sm hover:bg-muted">
              <input
                type="checkbox"
                className="size-4 shrink-0 accent-primary"
                checked={!isHidden(column.name)}
                onChange={() => toggleColumn(column.name)}
              />
              {t(column.tKey)}
            </label>
          ))}
        </div>
      </PopoverContent>
    </Popover>
  );
}
