// Productions for the costume and continuity tests, written through the
// commands (the screens under test are not the way the data gets there), and
// the way to open one in the page and find a character's screens.

import type { Page } from "@playwright/test";
import { expect, openApp, type Server } from "./fixtures";
import type { Character, Costume, CostumeAssignment as Assignment, Scene } from "../../ui/base/api/types";

export type { Assignment, Character, Costume, Scene };

export interface ContinuityEntry {
  scene: Scene;
  actor_notes: string | null;
}

export interface Continuity {
  character: Character;
  story_days: { story_day: { id: number; day_number: number }; scenes: ContinuityEntry[] }[];
  unassigned_scenes: ContinuityEntry[];
}

export interface SceneFields {
  scene_number: string;
  story_day_id?: number | null;
  episode?: string | null;
  title?: string | null;
  synopsis?: string | null;
  int_ext?: string | null;
  time_of_day?: string | null;
  location_id?: number | null;
  location_detail_id?: number | null;
}

/** Writes a production through the commands, step by step. */
export class ProductionBuilder {
  private lastSceneId: number | null = null;

  constructor(readonly server: Server) {}

  async create(fileName: string, title?: string) {
    const path = this.server.project(fileName);
    await this.server.invoke("create_project", { path, title: title ?? fileName.replace(/\.db$/, "") });
    return path;
  }

  async day(dayNumber: number, fields: { title?: string; date?: string } = {}) {
    return this.server.invoke<{ id: number; day_number: number }>("upsert_story_day", {
      input: { day_number: dayNumber, title: fields.title ?? null, date: fields.date ?? null, notes: null },
    });
  }

  async location(name: string, detail?: string) {
    const location = await this.server.invoke<{ id: number }>("create_location", { name, notes: null });
    const found = detail
      ? await this.server.invoke<{ id: number }>("create_location_detail", { locationId: location.id, name: detail })
      : null;
    return { locationId: location.id, detailId: found?.id ?? null };
  }

  async scene(fields: SceneFields): Promise<Scene> {
    const created = await this.server.invoke<Scene>("insert_scene_after", { afterId: this.lastSceneId });
    this.lastSceneId = created.id;
    return this.server.invoke<Scene>("update_scene", { input: { ...created, ...fields, id: created.id } });
  }

  async character(input: Partial<Character> & { character_name: string }) {
    return this.server.invoke<Character>("upsert_character", {
      input: { character_type: "principal", quantity: 1, role_number: null, actor_name: null, ...input },
    });
  }

  async cast(sceneId: number, characterId: number, actorNotes?: string) {
    await this.server.invoke("assign_character_to_scene", { sceneId, characterId });
    if (actorNotes !== undefined) await this.server.invoke("update_actor_notes", { sceneId, characterId, actorNotes });
  }

  async costume(characterId: number, name: string, fields: { description?: string; notes?: string } = {}) {
    return this.server.invoke<Costume>("upsert_costume", {
      input: { character_id: characterId, name, description: fields.description ?? null, notes: fields.notes ?? null },
    });
  }

  async wear(sceneId: number, costumeId: number, fields: { notes?: string; hidden?: boolean } = {}) {
    await this.server.invoke("set_scene_character_costume", { sceneId, costumeId });
    if (fields.notes !== undefined) {
      await this.server.invoke("update_costume_assignment", { sceneId, costumeId, notes: fields.notes });
    }
    if (fields.hidden) {
      await this.server.invoke("set_costume_assignment_visibility", { sceneId, costumeId, showInCostumeSheet: false });
    }
  }
}

/** What the backend holds for a character now: its assignments, by scene id. */
export async function assignmentsOf(server: Server, characterId: number): Promise<Map<number, Assignment>> {
  const list = await server.invoke<Assignment[]>("list_character_scene_costumes", { characterId });
  return new Map(list.map((a) => [a.scene_id, a]));
}

export async function costumesOf(server: Server, characterId: number): Promise<Costume[]> {
  return server.invoke<Costume[]>("list_character_costumes", { characterId });
}

export async function actorNotesOf(server: Server, characterId: number): Promise<Map<number, string | null>> {
  const continuity = await server.invoke<Continuity>("get_character_continuity", { characterId });
  const entries = [...continuity.story_days.flatMap((d) => d.scenes), ...continuity.unassigned_scenes];
  return new Map(entries.map((e) => [e.scene.id, e.actor_notes]));
}

/**
 * A small production around Anna Berg (principal 7): two story days and an
 * unassigned scene, two episodes, Ben and a crowd of guests beside her, a
 * wardrobe of three costumes of which two are worn.
 */
export async function smallProduction(server: Server, fileName = "pilot.db") {
  const b = new ProductionBuilder(server);
  const path = await b.create(fileName, "Pilot");
  const day1 = await b.day(1, { title: "Arrival", date: "Mon Jan 5" });
  const day2 = await b.day(2);
  const harbour = await b.location("Harbour", "Pier 3");
  const anna = await b.character({ character_name: "Anna Berg", role_number: "7", actor_name: "Maria Stein" });
  const ben = await b.character({ character_name: "Ben Ode", role_number: "12" });
  const guests = await b.character({ character_name: "Guests", character_type: "extra", quantity: 12 });
  const s1 = await b.scene({
    scene_number: "1",
    story_day_id: day1.id,
    episode: "E1",
    title: "Ferry",
    synopsis: "Anna arrives by ferry.",
    int_ext: "EXT",
    time_of_day: "DAY",
    location_id: harbour.locationId,
    location_detail_id: harbour.detailId,
  });
  const s2 = await b.scene({ scene_number: "2", story_day_id: day1.id, episode: "E1", synopsis: "Ben waits.", int_ext: "INT", time_of_day: "NIGHT" });
  const s3 = await b.scene({ scene_number: "14", story_day_id: day2.id, episode: "E2", synopsis: "The wedding." });
  const s4 = await b.scene({ scene_number: "20", episode: null, synopsis: "Flashback." });
  for (const s of [s1, s2, s3, s4]) await b.cast(s.id, anna.id);
  await b.cast(s1.id, ben.id);
  await b.cast(s1.id, guests.id);
  await b.cast(s3.id, guests.id);
  await server.invoke("update_actor_notes", { sceneId: s1.id, characterId: anna.id, actorNotes: "Wet hair" });
  const coat = await b.costume(anna.id, "Grey coat", { description: "Wool, knee length", notes: "From stock" });
  const dress = await b.costume(anna.id, "Wedding dress");
  const spare = await b.costume(anna.id, "Raincoat");
  await b.wear(s1.id, coat.id, { notes: "Collar up" });
  await b.wear(s2.id, coat.id);
  await b.wear(s3.id, dress.id);
  return { path, day1, day2, anna, ben, guests, scenes: { s1, s2, s3, s4 }, costumes: { coat, dress, spare } };
}

/** Opens the project last created through the commands, in the given language and theme. */
export async function openProduction(
  page: Page,
  server: Server,
  options: { language?: "en" | "de"; theme?: "light" | "dark" } = {},
) {
  await page.addInitScript(
    ({ language, theme }) => {
      window.localStorage.setItem("language", language);
      window.localStorage.setItem("theme", theme);
    },
    { language: options.language ?? "en", theme: options.theme ?? "light" },
  );
  await openApp(page, server);
  await expect(page.locator("aside")).toBeVisible();
}

/**
 * A principal's continuity, reached as a user does: the sidebar's characters,
 * the list view, the principal's row.
 */
export async function openContinuityOf(page: Page, name: string, language: "en" | "de" = "en") {
  const characters = language === "de" ? "Figuren" : "Characters";
  await page.getByRole("complementary").getByRole("button", { name: characters, exact: true }).click();
  await page.getByRole("tab", { name: characters, exact: true }).click();
  await page.getByRole("main").getByText(name, { exact: true }).click();
}
