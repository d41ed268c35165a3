import { beforeEach, describe, expect, it, vi } from "vitest";
import * as commands from "./commands";
import { invoke } from "./shell";
import type { Scene } from "./types";

vi.mock("./shell", () => ({ invoke: vi.fn() }));
const invokeMock = vi.mocked(invoke);

beforeEach(() => {
  invokeMock.mockReset();
  invokeMock.mockResolvedValue(null);
});

const settings = {
  hidden_scene_columns: ["synopsis"],
  split_character_columns: false,
  continuity_print_mode: "notes",
  costume_sheet_print_mode: "both",
};

// Every calling function: how it is called, and the command and argument object the backend receives.
const cases: [string, () => Promise<unknown>, string, Record<string, unknown>][] = [
  ["createProject", () => commands.createProject("/p/a.db", "Film"), "create_project", { path: "/p/a.db", title: "Film" }],
  ["openProject", () => commands.openProject("/p/a.db"), "open_project", { path: "/p/a.db" }],
  ["closeProject", () => commands.closeProject(), "close_project", {}],
  ["getAppSettings", () => commands.getAppSettings(), "get_app_settings", {}],
  ["clearLastOpened", () => commands.clearLastOpened(), "clear_last_opened", {}],
  ["removeRecentProject", () => commands.removeRecentProject("/p/a.db"), "remove_recent_project", { path: "/p/a.db" }],
  [
    "duplicateProjectFile",
    () => commands.duplicateProjectFile("/p/a.db", "/p/b.db", "Copy"),
    "duplicate_project_file",
    { srcPath: "/p/a.db", dstPath: "/p/b.db", newTitle: "Copy" },
  ],
  ["renameProject", () => commands.renameProject("/p/a.db", "New"), "rename_project", { path: "/p/a.db", newTitle: "New" }],
  ["setPdfExportPath", () => commands.setPdfExportPath(null), "set_pdf_export_path", { path: null }],
  ["setUiZoom", () => commands.setUiZoom(1.5), "set_ui_zoom", { zoom: 1.5 }],
  ["savePdfToPath", () => commands.savePdfToPath("/o/a.pdf", "JVBERi0="), "save_pdf_to_path", { path: "/o/a.pdf", data: "JVBERi0=" }],
  ["getProjectSettings", () => commands.getProjectSettings(), "get_project_settings", {}],
  ["setProjectSettings", () => commands.setProjectSettings(settings), "set_project_settings", { settings }],
  ["listStoryDays", () => commands.listStoryDays(), "list_story_days", {}],
  ["upsertStoryDay", () => commands.upsertStoryDay({ day_number: 3 }), "upsert_story_day", { input: { day_number: 3 } }],
  ["deleteStoryDay", () => commands.deleteStoryDay(4), "delete_story_day", { id: 4 }],
  ["listScenes", () => commands.listScenes(), "list_scenes", {}],
  ["getScene", () => commands.getScene(5), "get_scene", { id: 5 }],
  ["insertSceneAfter (anchor)", () => commands.insertSceneAfter(5), "insert_scene_after", { afterId: 5 }],
  ["insertSceneAfter (none)", () => commands.insertSceneAfter(), "insert_scene_after", {}],
  [
    "updateScene",
    () => commands.updateScene({ id: 5, scene_number: "12A", int_ext: "INT/EXT" }),
    "update_scene",
    { input: { id: 5, scene_number: "12A", int_ext: "INT/EXT" } },
  ],
  ["deleteScene", () => commands.deleteScene(5), "delete_scene", { id: 5 }],
  ["reorderScenes", () => commands.reorderScenes([3, 1, 2]), "reorder_scenes", { ids: [3, 1, 2] }],
  ["listPrincipals", () => commands.listPrincipals(), "list_principals", {}],
  ["listExtras", () => commands.listExtras(), "list_extras", {}],
  ["listAllCharacters", () => commands.listAllCharacters(), "list_all_characters", {}],
  [
    "upsertCharacter",
    () => commands.upsertCharacter({ character_name: "Ann", character_type: "principal" }),
    "upsert_character",
    { input: { character_name: "Ann", character_type: "principal" } },
  ],
  ["deleteCharacter", () => commands.deleteCharacter(7), "delete_character", { id: 7 }],
  [
    "assignCharacterToScene (no involvement key)",
    () => commands.assignCharacterToScene(5, 7),
    "assign_character_to_scene",
    { sceneId: 5, characterId: 7 },
  ],
  [
    "removeCharacterFromScene",
    () => commands.removeCharacterFromScene(5, 7),
    "remove_character_from_scene",
    { sceneId: 5, characterId: 7 },
  ],
  ["listSceneCharacters", () => commands.listSceneCharacters(5), "list_scene_characters", { sceneId: 5 }],
  [
    "updateActorNotes",
    () => commands.updateActorNotes(5, 7, "Limps"),
    "update_actor_notes",
    { sceneId: 5, characterId: 7, actorNotes: "Limps" },
  ],
  [
    "updateActorNotes (cleared)",
    () => commands.updateActorNotes(5, 7, null),
    "update_actor_notes",
    { sceneId: 5, characterId: 7, actorNotes: null },
  ],
  ["listLocations", () => commands.listLocations(), "list_locations", {}],
  ["createLocation (no notes: null)", () => commands.createLocation("Farm"), "create_location", { name: "Farm", notes: null }],
  ["updateLocation", () => commands.updateLocation(2, "Farm", "muddy"), "update_location", { id: 2, name: "Farm", notes: "muddy" }],
  ["updateLocation (no notes: null)", () => commands.updateLocation(2, "Farm"), "update_location", { id: 2, name: "Farm", notes: null }],
  ["deleteLocation", () => commands.deleteLocation(2), "delete_location", { id: 2 }],
  ["listAllLocationDetails", () => commands.listAllLocationDetails(), "list_all_location_details", {}],
  ["createLocationDetail", () => commands.createLocationDetail(2, "Barn"), "create_location_detail", { locationId: 2, name: "Barn" }],
  ["updateLocationDetail", () => commands.updateLocationDetail(9, "Loft"), "update_location_detail", { id: 9, name: "Loft" }],
  ["deleteLocationDetail", () => commands.deleteLocationDetail(9), "delete_location_detail", { id: 9 }],
  [
    "resolveSceneLocation (no detail: null)",
    () => commands.resolveSceneLocation("Farm"),
    "resolve_scene_location",
    { name: "Farm", detailName: null },
  ],
  ["listCharacterCostumes", () => commands.listCharacterCostumes(7), "list_character_costumes", { characterId: 7 }],
  [
    "upsertCostume",
    () => commands.upsertCostume({ character_id: 7, name: "Coat" }),
    "upsert_costume",
    { input: { character_id: 7, name: "Coat" } },
  ],
  ["deleteCostume", () => commands.deleteCostume(11), "delete_costume", { id: 11 }],
  [
    "listCharacterSceneCostumes",
    () => commands.listCharacterSceneCostumes(7),
    "list_character_scene_costumes",
    { characterId: 7 },
  ],
  [
    "setSceneCharacterCostume",
    () => commands.setSceneCharacterCostume(5, 11),
    "set_scene_character_costume",
    { sceneId: 5, costumeId: 11 },
  ],
  [
    "removeCostumeFromScene",
    () => commands.removeCostumeFromScene(5, 11),
    "remove_costume_from_scene",
    { sceneId: 5, costumeId: 11 },
  ],
  [
    "updateCostumeAssignment",
    () => commands.updateCostumeAssignment(5, 11, "torn"),
    "update_costume_assignment",
    { sceneId: 5, costumeId: 11, notes: "torn" },
  ],
  [
    "setCostumeAssignmentVisibility",
    () => commands.setCostumeAssignmentVisibility(5, 11, false),
    "set_costume_assignment_visibility",
    { sceneId: 5, costumeId: 11, showInCostumeSheet: false },
  ],
];

describe("calling functions", () => {
  it.each(cases)("%s", async (_name, call, command, args) => {
    await call();
    expect(invokeMock).toHaveBeenCalledOnce();
    const [sentCommand, sentArgs] = invokeMock.mock.calls[0];
    expect(sentCommand).toBe(command);
    // Compared as JSON text: a key left out must be absent, not undefined.
    expect(JSON.stringify(sentArgs)).toBe(JSON.stringify(args));
    expect(Object.keys(sentArgs ?? {})).toEqual(Object.keys(args));
  });

  it("covers the fifty commands the interface uses", () => {
    const tested = new Set(cases.map(([name]) => name.split(" ")[0]));
    tested.add("getProjectOverview").add("getCharacterContinuity");
    expect(Object.keys(commands).sort()).toEqual([...tested].sort());
  });

  it("passes a command's error value on unchanged", async () => {
    const error = { code: "costume_not_found", message: "Costume does not exist" };
    invokeMock.mockRejectedValueOnce(error);
    await expect(commands.setSceneCharacterCostume(1, 2)).rejects.toBe(error);
  });
});

describe("grouped results in natural scene order", () => {
  const scene = (id: number, scene_number: string, episode: string | null = null) =>
    ({ id, scene_number, episode }) as Scene;
  const entry = (id: number, scene_number: string, episode: string | null = null) => ({
    scene: scene(id, scene_number, episode),
    characters: [],
  });
  const order = (list: { scene: Scene }[]) => list.map((e) => e.scene.id);

  it("getProjectOverview sorts each day's scenes and the unassigned ones, keeping the days' order", async () => {
    invokeMock.mockResolvedValueOnce({
      story_days: [
        { story_day: { id: 2, day_number: 2 }, scenes: [entry(1, "10"), entry(2, "9"), entry(3, "1", "2")] },
        { story_day: { id: 1, day_number: 1 }, scenes: [entry(4, "2"), entry(5, "1")] },
      ],
      unassigned_scenes: [entry(6, "B"), entry(7, "A")],
    });
    const overview = await commands.getProjectOverview();
    expect(invokeMock).toHaveBeenCalledWith("get_project_overview", {});
    expect(overview.story_days.map((d) => d.story_day.id)).toEqual([2, 1]);
    expect(overview.story_days.map((d) => order(d.scenes))).toEqual([[3, 2, 1], [5, 4]]);
    expect(order(overview.unassigned_scenes)).toEqual([7, 6]);
  });

  it("getCharacterContinuity sorts the same way and keeps the character", async () => {
    const character = { id: 7, character_name: "Ann" };
    invokeMock.mockResolvedValueOnce({
      character,
      story_days: [{ story_day: { id: 1, day_number: 1 }, scenes: [entry(1, "3"), entry(2, "2")] }],
      unassigned_scenes: [entry(3, "11"), entry(4, "2")],
    });
    const continuity = await commands.getCharacterContinuity(7);
    expect(invokeMock).toHaveBeenCalledWith("get_character_continuity", { characterId: 7 });
    expect(continuity.character).toEqual(character);
    expect(order(continuity.story_days[0].scenes)).toEqual([2, 1]);
    expect(order(continuity.unassigned_scenes)).toEqual([4, 3]);
  });
});
