// Views of the per-project settings record. Every change writes the whole
// record (the command has no partial update), so nothing is written before the
// record has been loaded.

import { useProjectSettings } from "./read-hooks";
import type { PrintMode, ProjectSettings } from "./types";
import { useSetProjectSettings } from "./write-hooks";

type PrintModeKey = "continuity_print_mode" | "costume_sheet_print_mode";

export function usePrintModeSetting(key: PrintModeKey) {
  const { data: settings } = useProjectSettings();
  const { mutate } = useSetProjectSettings();
  return {
    mode: (settings?.[key] ?? "both") as PrintMode,
    setMode: (mode: PrintMode) => {
      if (settings) mutate({ ...settings, [key]: mode });
    },
    ready: settings !== undefined,
  };
}

export const useContinuityPrintMode = () => usePrintModeSetting("continuity_print_mode");

export const useCostumeSheetPrintMode = () => usePrintModeSetting("costume_sheet_print_mode");

export function useSceneTableSettings() {
  const { data: settings } = useProjectSettings();
  const { mutate } = useSetProjectSettings();
  const hidden = settings?.hidden_scene_columns ?? [];
  const write = (next: (current: ProjectSettings) => ProjectSettings) => {
    if (settings) mutate(next(settings));
  };
  return {
    splitChars: settings?.split_character_columns ?? true,
    isHidden: (name: string) => hidden.includes(name),
    toggleColumn: (name: string) =>
      write((current) => ({
        ...current,
        hidden_scene_columns: hidden.includes(name) ? hidden.filter((n) => n !== name) : [...hidden, name],
      })),
    toggleSplit: () =>
      write((current) => ({ ...current, split_character_columns: !(current.split_character_columns ?? true) })),
  };
}
