// A closed line "N scenes" that opens the scenes' chips. It belongs to the
// card around it only visually: its presses do not reach the card.

import { ChevronRightIcon } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { Scene } from "../base/api/types";
import { Collapsible, CollapsibleContent, CollapsibleTrigger } from "../base/kit/collapsible";
import { SceneSummaryList } from "./scene-summary-list";

interface SceneCountLineProps {
  scenes: readonly Scene[];
  locationsById: ReadonlyMap<number, string>;
}

export function SceneCountLine({ scenes, locationsById }: SceneCountLineProps) {
  const { t } = useTranslation();
  return (
    <Collapsible onClick={(event) => event.stopPropagation()} className="text-sm">
      <CollapsibleTrigger className="group/count flex items-center gap-1 rounded text-xs text-muted-foreground hover:text-foreground focus-visible:ring-3 focus-visible:ring-ring/50 focus-visible:outline-none">
        <ChevronRightIcon className="size-3.5 transition-transform group-data-[state=open]/count:rotate-90" />
        {t("scenes_count", { count: scenes.length })}
      </CollapsibleTrigger>
      <CollapsibleContent className="pt-2">
        <SceneSummaryList scenes={scenes} locationsById={locationsById} />
      </CollapsibleContent>
    </Collapsible>
  );
}
