// The whole breakdown on one page: story day by story day, one line per scene,
// then the scenes without a story day. The episode filter narrows it; the PDF
// export writes exactly what is shown.

import { FileTextIcon } from "lucide-react";
import { memo, useCallback, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { ExportStatusOverlay } from "../print/export-status";
import { useExportTarget } from "../print/export-target";
import { overviewFileName } from "../print/file-names";
import { OverviewPdfExport } from "../print/overview-pdf-export";
import { byId } from "../print/page-model";
import { reads, useAllLocationDetails, useLocations, useProjectOverview } from "../base/api/read-hooks";
import { useSettleThenRefresh } from "../base/api/use-settled-reads";
import type { SceneWithCharacters, StoryDay, StoryDayOverview } from "../base/api/types";
import { Badge } from "../base/kit/badge";
import { Button } from "../base/kit/button";
import { LoadingView } from "../base/kit/loading-view";
import { cn } from "../base/lib/cn";
import {
  collectEpisodes,
  filterOverviewDaysByEpisode,
  filterOverviewScenesByEpisode,
  toggled,
} from "../shared/episode-filter";
import { EpisodeFilter } from "../shared/episode-filter-control";
import { overviewSceneLabel, splitPrincipals } from "./overview";
import { shorthandLabel } from "./shorthand";
import { useVirtualRows, VirtualRows } from "./virtual-rows";

/**
 * The scene, location, synopsis and characters columns share the width as
 * 15, 20, 30 and 35 percent; as fractions, so the gaps between them fit.
 */
export const OVERVIEW_GRID_COLUMNS = "minmax(0,15fr) minmax(0,20fr) minmax(0,30fr) minmax(0,35fr)";

/** The file an export writes; it takes the days and scenes as the screen shows them when it starts. */
interface OverviewExport {
  destination: string;
}

type OverviewLine =
  | { kind: "day"; key: string; day: StoryDay }
  | { kind: "scene"; key: string; entry: SceneWithCharacters }
  | { kind: "unassigned"; key: string; divider: boolean };

function overviewLines(days: readonly StoryDayOverview[], unassigned: readonly SceneWithCharacters[]): OverviewLine[] {
  const lines: OverviewLine[] = [];
  for (const day of days) {
    lines.push({ kind: "day", key: `day-${day.story_day.id}`, day: day.story_day });
    for (const entry of day.scenes) lines.push({ kind: "scene", key: `scene-${entry.scene.id}`, entry });
  }
  if (unassigned.length > 0) {
    lines.push({ kind: "unassigned", key: "unassigned", divider: days.length > 0 });
    for (const entry of unassigned) lines.push({ kind: "scene", key: `scene-${entry.scene.id}`, entry });
  }
  return lines;
}

export function OverviewScreen({ projectTitle }: { projectTitle: string }) {
  const { t } = useTranslation();
  const overviewQuery = useProjectOverview();
  const { data: locations } = useLocations();
  const { data: details } = useAllLocationDetails();
  const [episodeFilter, setEpisodeFilter] = useState<ReadonlySet<string>>(new Set());
  const scrollRef = useRef<HTMLDivElement>(null);
  const [running, setRunning] = useState<OverviewExport | null>(null);
  const target = useExportTarget();
  const settleThenRefresh = useSettleThenRefresh();

  const overview = overviewQuery.data;
  const episodes = useMemo(
    () =>
      overview
        ? collectEpisodes([
            ...overview.story_days.flatMap((day) => day.scenes.map((entry) => entry.scene)),
            ...overview.unassigned_scenes.map((entry) => entry.scene),
          ])
        : [],
    [overview],
  );
  const days = useMemo(
    () => (overview ? filterOverviewDaysByEpisode(overview.story_days, episodeFilter) : []),
    [overview, episodeFilter],
  );
  const unassigned = useMemo(
    () => (overview ? filterOverviewScenesByEpisode(overview.unassigned_scenes, episodeFilter) : []),
    [overview, episodeFilter],
  );
  const lines = useMemo(() => overviewLines(days, unassigned), [days, unassigned]);
  const locationNames = useMemo(() => new Map((locations ?? []).map((l) => [l.id, l.name])), [locations]);
  const detailNames = useMemo(() => new Map((details ?? []).map((d) => [d.id, d.name])), [details]);
  const locationsById = useMemo(() => byId(locations), [locations]);
  const detailsById = useMemo(() => byId(details), [details]);

  const virtualizer = useVirtualRows({
    count: lines.length,
    scrollRef,
    estimateSize: 56,
    getItemKey: useCallback((index: number) => lines[index].key, [lines]),
  });

  // A failed read leaves the loading text: there is nothing else to show.
  if (!overview) return <LoadingView />;

  const empty = days.length === 0 && unassigned.length === 0;

  const startOverviewExport = async () => {
    const destination = await target.choose({ kind: "file", proposedName: overviewFileName() });
    if (destination === null) return;
    // An edit made a moment ago lands, and the overview is read again if it changed, before the
    // export takes what the screen shows.
    await settleThenRefresh([
      reads.projectOverview.queryKey,
      reads.locations.queryKey,
      reads.allLocationDetails.queryKey,
    ]);
    setRunning({ destination });
  };

  const renderLine = (index: number) => {
    const line = lines[index];
    if (line.kind === "day") return <DayHeader day={line.day} />;
    if (line.kind === "unassigned") {
      return (
        <div className={cn("pt-4 pb-1", line.divider && "mt-2 border-t")}>
          <h2 className="font-semibold text-muted-foreground">{t("scenes_unassigned")}</h2>
        </div>
      );
    }
    const { scene } = line.entry;
    const location = [
      scene.location_id === null ? undefined : locationNames.get(scene.location_id),
      scene.location_detail_id === null ? undefined : detailNames.get(scene.location_detail_id),
    ]
      .filter(Boolean)
      .join(", ");
    return <OverviewSceneRow entry={line.entry} location={location} />;
  };

  return (
    <div data-view="overview" className="flex h-full flex-col">
      <div className="flex flex-wrap items-center gap-3 border-b px-6 py-3">
        <h1 className="font-heading text-xl font-semibold tracking-tight">{t("overview_title")}</h1>
        <EpisodeFilter
          episodes={episodes}
          selectedEpisodes={episodeFilter}
          onToggle={(episode) => setEpisodeFilter((set) => toggled(set, episode))}
          onClear={() => setEpisodeFilter(new Set())}
        />
        <Button
          variant="outline"
          size="sm"
          className="ml-auto"
          disabled={empty || running !== null}
          onClick={() => void startOverviewExport()}
        >
          <FileTextIcon />
          {t("overview_export")}
        </Button>
      </div>

      <div ref={scrollRef} className="min-h-0 flex-1 overflow-auto" data-testid="overview-body">
        {empty ? (
          <p className="p-10 text-center text-sm text-muted-foreground">{t("overview_empty")}</p>
        ) : (
          <>
            <div
              className="sticky top-0 z-10 grid gap-3 border-b bg-background px-6 py-2 text-[0.6875rem] font-medium tracking-wider text-muted-foreground uppercase"
              style={{ gridTemplateColumns: OVERVIEW_GRID_COLUMNS }}
            >
              <span>{t("overview_col_scene")}</span>
              <span>{t("overview_col_location")}</span>
              <span>{t("overview_col_synopsis")}</span>
              <span>{t("overview_col_characters")}</span>
            </div>
            <div className="px-6 pb-6">
              <VirtualRows virtualizer={virtualizer} renderRow={renderLine} />
            </div>
          </>
        )}
      </div>
      {running && (
        <OverviewPdfExport
          storyDays={days}
          unassignedScenes={unassigned}
          locationsById={locationsById}
          detailsById={detailsById}
          destination={running.destination}
          title={t("overview_title")}
          projectTitle={projectTitle}
          onDone={() => setRunning(null)}
        />
      )}
      <ExportStatusOverlay status={target.failure} />
    </div>
  );
}

function DayHeader({ day }: { day: StoryDay }) {
  const { t } = useTranslation();
  return (
    <div className="pt-4 pb-1" data-testid="overview-day">
      <h2 className="font-semibold">
        {t("scenes_day_header", { number: day.day_number })}
        {day.title && <span className="font-normal text-muted-foreground"> — {day.title}</span>}
      </h2>
    </div>
  );
}

const OverviewSceneRow = memo(function OverviewSceneRow({
  entry,
  location,
}: {
  entry: SceneWithCharacters;
  location: string;
}) {
  const { t } = useTranslation();
  const { scene, characters } = entry;
  const shorthand = shorthandLabel(scene.int_ext, scene.time_of_day, t);
  const { principals, others } = splitPrincipals(characters);
  return (
    <div
      data-testid="overview-scene"
      className="grid gap-3 border-b border-border/60 py-2 text-sm"
      style={{ gridTemplateColumns: OVERVIEW_GRID_COLUMNS }}
    >
      <div className="min-w-0">
        <div className="flex min-w-0 items-baseline gap-1.5">
          <span className="shrink-0 font-mono text-xs font-bold">{overviewSceneLabel(scene)}</span>
          {scene.title && <span className="truncate text-muted-foreground">{scene.title}</span>}
        </div>
        {shorthand && <div className="font-mono text-[0.625rem] text-muted-foreground">{shorthand}</div>}
      </div>
      <div className="min-w-0 truncate">{location}</div>
      <div className="line-clamp-3 min-w-0">{scene.synopsis}</div>
      <div className="grid min-w-0 content-start gap-1">
        {principals.length > 0 && (
          <div className="flex flex-wrap gap-1">
            {principals.map((character) => (
              <Badge key={character.id}>{character.character_name}</Badge>
            ))}
          </div>
        )}
        {others.length > 0 && (
          <div className="flex flex-wrap gap-1">
            {others.map((character) => (
              <Badge key={character.id} variant="outline" className="border-dashed">
                {character.character_name} ×{character.quantity}
              </Badge>
            ))}
          </div>
        )}
      </div>
    </div>
  );
});
