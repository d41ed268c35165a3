import { MutationObserver, QueryClient, type QueryKey } from "@tanstack/react-query";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { invoke } from "./shell";
import { invalidationTable, writeOptions } from "./write-hooks";

vi.mock("./shell", () => ({ invoke: vi.fn() }));
const invokeMock = vi.mocked(invoke);

beforeEach(() => {
  invokeMock.mockReset();
  invokeMock.mockResolvedValue(null);
});

const settings = {
  hidden_scene_columns: [],
  split_character_columns: true,
  continuity_print_mode: "notes",
  costume_sheet_print_mode: "both",
};

// The invalidation table as the interface must apply it: hook, its variables
// (and the character it is bound to), the command sent, and the keys
// invalidated after success, in order.
type Row = [hook: keyof typeof invalidationTable, vars: unknown, param: unknown, command: string, args: object, keys: QueryKey[]];
const rows: Row[] = [
  ["useSetPdfExportPath", "/out", undefined, "set_pdf_export_path", { path: "/out" }, [["appSettings"]]],
  ["useSetUiZoom", 1.2, undefined, "set_ui_zoom", { zoom: 1.2 }, [["appSettings"]]],
  ["useInsertSceneAfter", { afterId: 4 }, undefined, "insert_scene_after", { afterId: 4 }, [["scenes"]]],
  [
    "useInsertSceneAfter",
    { afterId: null, scene: { input: { scene_number: "4" }, characterIds: [2] } },
    undefined,
    "insert_scene_after",
    { afterId: null, input: { scene_number: "4" }, characterIds: [2] },
    [["scenes"], ["projectOverview"]],
  ],
  ["useUpdateScene", { id: 4, scene_number: "1" }, undefined, "update_scene", { input: { id: 4, scene_number: "1" } }, [["scenes"]]],
  ["useDeleteScene", 4, undefined, "delete_scene", { id: 4 }, [["scenes"], ["locations"], ["locationDetails", "all"]]],
  ["useReorderScenes", [2, 1], undefined, "reorder_scenes", { ids: [2, 1] }, [["scenes"]]],
  ["useUpsertStoryDay", { day_number: 1 }, undefined, "upsert_story_day", { input: { day_number: 1 } }, [["storyDays"]]],
  ["useDeleteStoryDay", 3, undefined, "delete_story_day", { id: 3 }, [["storyDays"], ["scenes"]]],
  ["useCreateLocation", { name: "Farm" }, undefined, "create_location", { name: "Farm", notes: null }, [["locations"]]],
  [
    "useUpdateLocation",
    { id: 2, name: "Farm", notes: "n" },
    undefined,
    "update_location",
    { id: 2, name: "Farm", notes: "n" },
    [["locations"]],
  ],
  ["useDeleteLocation", 2, undefined, "delete_location", { id: 2 }, [["locations"], ["locationDetails", "all"], ["scenes"]]],
  [
    "useCreateLocationDetail",
    { locationId: 2, name: "Barn" },
    undefined,
    "create_location_detail",
    { locationId: 2, name: "Barn" },
    [["locationDetails", "all"]],
  ],
  [
    "useUpdateLocationDetail",
    { id: 9, name: "Loft", locationId: 2 },
    undefined,
    "update_location_detail",
    { id: 9, name: "Loft" },
    [["locationDetails", "all"]],
  ],
  [
    "useDeleteLocationDetail",
    { id: 9, locationId: 2 },
    undefined,
    "delete_location_detail",
    { id: 9 },
    [["locationDetails", "all"], ["scenes"]],
  ],
  ["useSetProjectSettings", settings, undefined, "set_project_settings", { settings }, [["projectSettings"]]],
  [
    "useAssignCharacterToScene",
    { sceneId: 5, characterId: 7 },
    undefined,
    "assign_character_to_scene",
    { sceneId: 5, characterId: 7 },
    [["sceneCharacters", 5], ["projectOverview"]],
  ],
  [
    "useRemoveCharacterFromScene",
    { sceneId: 5, characterId: 7 },
    undefined,
    "remove_character_from_scene",
    { sceneId: 5, characterId: 7 },
    [["sceneCharacters", 5], ["projectOverview"]],
  ],
  [
    "useUpsertCharacter",
    { character_name: "Ann", character_type: "principal" },
    undefined,
    "upsert_character",
    { input: { character_name: "Ann", character_type: "principal" } },
    [["characters"]],
  ],
  ["useDeleteCharacter", 7, undefined, "delete_character", { id: 7 }, [["characters"]]],
  [
    "useUpdateActorNotes",
    { sceneId: 5, actorNotes: "limps" },
    7,
    "update_actor_notes",
    { sceneId: 5, characterId: 7, actorNotes: "limps" },
    [["characterContinuity", 7]],
  ],
  [
    "useUpsertCostume",
    { character_id: 7, name: "Coat" },
    7,
    "upsert_costume",
    { input: { character_id: 7, name: "Coat" } },
    [["costumes", "character", 7]],
  ],
  [
    "useDeleteCostume",
    11,
    7,
    "delete_costume",
    { id: 11 },
    [["costumes", "character", 7], ["costumes", "sceneAssignments", 7]],
  ],
  [
    "useSetSceneCharacterCostume",
    { sceneId: 5, costumeId: 11 },
    7,
    "set_scene_character_costume",
    { sceneId: 5, costumeId: 11 },
    [["costumes", "sceneAssignments", 7]],
  ],
  [
    "useRemoveCostumeFromScene",
    { sceneId: 5, costumeId: 11 },
    7,
    "remove_costume_from_scene",
    { sceneId: 5, costumeId: 11 },
    [["costumes", "sceneAssignments", 7]],
  ],
  [
    "useUpdateCostumeAssignment",
    { sceneId: 5, costumeId: 11, notes: "torn" },
    7,
    "update_costume_assignment",
    { sceneId: 5, costumeId: 11, notes: "torn" },
    [["costumes", "sceneAssignments", 7]],
  ],
  [
    "useSetCostumeAssignmentVisibility",
    { sceneId: 5, costumeId: 11, showInCostumeSheet: true },
    7,
    "set_costume_assignment_visibility",
    { sceneId: 5, costumeId: 11, showInCostumeSheet: true },
    [["costumes", "sceneAssignments", 7]],
  ],
];

function runWrite(client: QueryClient, hook: keyof typeof invalidationTable, vars: unknown, param: unknown) {
  const write = invalidationTable[hook] as Parameters<typeof writeOptions>[1];
  return new MutationObserver(client, writeOptions(client, write, param)).mutate(vars);
}

describe("write hooks and the invalidation table", () => {
  it("has a row for every write hook", () => {
    expect(Object.keys(invalidationTable).sort()).toEqual([...new Set(rows.map(([hook]) => hook))].sort());
  });

  it.each(rows)("%s", async (hook, vars, param, command, args, keys) => {
    const client = new QueryClient();
    const invalidate = vi.spyOn(client, "invalidateQueries");
    await runWrite(client, hook, vars, param);

    expect(invokeMock).toHaveBeenCalledWith(command, args);
    expect(invalidate.mock.calls.map(([filters]) => filters?.queryKey)).toEqual(keys);
  });

  // A failed delete may leave a record on screen that is gone ("Not found"): it refreshes the reads
  // it names. A failed save whose form closes when its record leaves the list refreshes nothing, so
  // the form keeps what was typed beside its error.
  it.each([
    ["useDeleteLocation", 3, [["locations"], ["locationDetails", "all"], ["scenes"]]],
    ["useUpsertStoryDay", { id: 3, day_number: 2 }, [["storyDays"]]],
    ["useUpdateScene", { id: 4, scene_number: "1" }, []],
    ["useInsertSceneAfter", { afterId: 4 }, [["scenes"]]],
  ] as const)("a failed %s is not retried and refreshes %j", async (hook, vars, keys) => {
    const client = new QueryClient();
    const invalidate = vi.spyOn(client, "invalidateQueries");
    invokeMock.mockRejectedValue("Not found");

    await expect(runWrite(client, hook, vars, undefined)).rejects.toBe("Not found");
    expect(invokeMock).toHaveBeenCalledOnce();
    expect(invalidate.mock.calls.map(([filters]) => filters?.queryKey)).toEqual(keys);
  });

  it("invalidating characters marks the principals, extras and all-characters reads stale", async () => {
    const client = new QueryClient();
    for (const key of [["characters", "principals"], ["characters", "extras"], ["characters", "all"], ["scenes"]]) {
      client.setQueryData(key, []);
    }
    await runWrite(client, "useUpsertCharacter", { character_name: "Ann", character_type: "principal" }, undefined);

    const stale = client
      .getQueryCache()
      .getAll()
      .filter((query) => query.state.isInvalidated)
      .map((query) => query.queryKey);
    expect(stale).toEqual([["characters", "principals"], ["characters", "extras"], ["characters", "all"]]);
  });

  it("shows new project settings at once; after a failed write the next read shows the stored record", async () => {
    const client = new QueryClient();
    const stored = { ...settings, continuity_print_mode: "both" };
    client.setQueryData(["projectSettings"], stored);
    let fail: (reason: unknown) => void = () => {};
    invokeMock.mockReturnValue(new Promise((_resolve, reject) => (fail = reject)));

    const write = runWrite(client, "useSetProjectSettings", settings, undefined);
    await vi.waitFor(() => expect(client.getQueryData(["projectSettings"])).toEqual(settings));
    fail("Database error: disk I/O error");
    await expect(write).rejects.toBe("Database error: disk I/O error");
    expect(client.getQueryState(["projectSettings"])?.isInvalidated).toBe(true);
  });
});
