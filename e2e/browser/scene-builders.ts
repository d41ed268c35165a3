// Test productions for the scene screens, written through the commands (not
// through the screens), then opened in the page the way a restart would.

import type { Page } from "@playwright/test";
import { expect, openApp, type Server } from "./fixtures";
import type { Character, Location, LocationDetail, Scene, StoryDay } from "../../ui/base/api/types";

export type { Character, Location, LocationDetail, Scene, StoryDay };

export interface CharacterSpec {
  character_name: string;
  actor_name?: string;
  role_number?: string;
  character_type?: "principal" | "extra" | "stunt" | "double" | "stuntdouble";
  quantity?: number;
}

export interface SceneSpec {
  scene_number: string;
  episode?: string;
  title?: string;
  synopsis?: string;
  notes?: string;
  int_ext?: "INT" | "EXT" | "INT/EXT";
  time_of_day?: "DAY" | "NIGHT" | "MORNING" | "EVENING";
  weather?: "CLEAR" | "RAIN" | "SNOW" | "WIND";
  baseline_condition?: string;
  page_count?: string;
  shooting_date?: string;
  /** A story day's number; the day must be among `storyDays`. */
  day?: number;
  /** Found or created by name, as the scene table would. */
  location?: string;
  detail?: string;
  /** Character names, among `characters`. */
  characters?: string[];
}

export interface ProductionSpec {
  storyDays?: { day_number: number; title?: string; date?: string; notes?: string }[];
  /** Locations made on the locations screen (they stay when no scene uses them). */
  locations?: { name: string; notes?: string; details?: string[] }[];
  characters?: CharacterSpec[];
  scenes?: SceneSpec[];
}

export interface Production {
  storyDays: StoryDay[];
  characters: Character[];
  scenes: Scene[];
}

/** Writes the production into the open project, in scene order. */
export async function buildProduction(server: Server, spec: ProductionSpec): Promise<Production> {
  const storyDays: StoryDay[] = [];
  for (const day of spec.storyDays ?? []) {
    storyDays.push(await server.invoke<StoryDay>("upsert_story_day", { input: day }));
  }
  for (const location of spec.locations ?? []) {
    const made = await server.invoke<Location>("create_location", { name: location.name, notes: location.notes ?? null });
    for (const detail of location.details ?? []) {
      await server.invoke("create_location_detail", { locationId: made.id, name: detail });
    }
  }
  const characters: Character[] = [];
  for (const character of spec.characters ?? []) {
    characters.push(
      await server.invoke<Character>("upsert_character", {
        input: { character_type: "principal", ...character },
      }),
    );
  }
  const scenes: Scene[] = [];
  for (const { day, location, detail, characters: names, ...fields } of spec.scenes ?? []) {
    const empty = await server.invoke<Scene>("insert_scene_after", { afterId: scenes.at(-1)?.id ?? null });
    const ids = location
      ? await server.invoke<{ location_id: number; location_detail_id: number | null }>("resolve_scene_location", {
          name: location,
          detailName: detail ?? null,
        })
      : { location_id: null, location_detail_id: null };
    const story_day_id = day === undefined ? null : storyDays.find((d) => d.day_number === day)!.id;
    const scene = await server.invoke<Scene>("update_scene", {
      input: { id: empty.id, story_day_id, ...ids, ...fields },
    });
    for (const name of names ?? []) {
      const character = characters.find((c) => c.character_name === name)!;
      await server.invoke("assign_character_to_scene", { sceneId: scene.id, characterId: character.id });
    }
    scenes.push(scene);
  }
  return { storyDays, characters, scenes };
}

/**
 * Creates a project file with the production in it and opens the interface,
 * which reopens the last project like a restart. `language` is stored first.
 */
export async function openProduction(
  page: Page,
  server: Server,
  spec: ProductionSpec,
  { name = "production", language }: { name?: string; language?: "en" | "de" } = {},
): Promise<Production> {
  await server.invoke("create_project", { path: server.project(`${name}.db`), title: name });
  const production = await buildProduction(server, spec);
  if (language) {
    await page.addInitScript((code) => window.localStorage.setItem("language", code), language);
  }
  await openApp(page, server);
  await expect(page.locator("[data-view]")).toHaveCount(1);
  return production;
}

/** Clicks a view in the sidebar by its English or German name. */
export async function showView(page: Page, name: string) {
  await page.getByRole("navigation").getByRole("button", { name, exact: true }).click();
}

export const listScenes = (server: Server) => server.invoke<Scene[]>("list_scenes");
export const listStoryDays = (server: Server) => server.invoke<StoryDay[]>("list_story_days");
export const listLocations = (server: Server) => server.invoke<Location[]>("list_locations");
export const listAllLocationDetails = (server: Server) => server.invoke<LocationDetail[]>("list_all_location_details");
export const sceneCharacterNames = async (server: Server, sceneId: number) =>
  (await server.invoke<Character[]>("list_scene_characters", { sceneId })).map((c) => c.character_name);
