import { useTranslation } from "react-i18next";
import { FilterPopover } from "./filter-popover";

interface EpisodeFilterProps {
  episodes: readonly string[];
  selectedEpisodes: ReadonlySet<string>;
  onToggle(episode: string): void;
  onClear(): void;
}

export function EpisodeFilter({ episodes, selectedEpisodes, onToggle, onClear }: EpisodeFilterProps) {
  const { t } = useTranslation();
  if (episodes.length === 0) return null;
  return (
    <FilterPopover
      label={t("scenes_filter_episodes")}
      entries={episodes.map((episode) => ({ key: episode, searchTexts: [episode], content: episode }))}
      selected={selectedEpisodes}
      onToggle={onToggle}
      onClear={onClear}
      widthClass="w-48"
      clearIcon
    />
  );
}
