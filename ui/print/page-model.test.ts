import { describe, expect, it } from "vitest";
import type { SceneWithCharacters } from "../base/api/types";
import {
  buildContinuityRows,
  buildCostumeRuns,
  buildCostumeSheetGroups,
  buildCostumeSheetRows,
  buildOverviewRows,
  type PrintRow,
  rowContextOf,
  UNASSIGNED_GROUP,
} from "./page-model";
import { assignment, costume, day, document, entry, scene, storyDay } from "./test-fixtures";

/** A row as a short label: D<day> for a day header, U, S<scene>, B<costume name>, T<costume name> for a top box. */
function label(row: PrintRow): string {
  switch (row.kind) {
    case "day-header":
      return `D${row.storyDay.day_number}`;
    case "unassigned-header":
      return "U";
    case "scene":
      return `S${row.scene.scene.id}`;
    case "costume-box":
      return `B${row.run.costume.name}`;
    case "top-box":
      return `T${row.run?.costume.name ?? ""}`;
  }
}

const A = costume(1, "A");
const B = costume(2, "B");

describe("buildContinuityRows", () => {
  it("lists each day's header and scenes, then the unassigned scenes under their header", () => {
    const doc = document([day(1, [11, 12]), day(2, []), day(3, [31])], [entry(91)]);
    const rows = buildContinuityRows(doc.continuity.story_days, doc.continuity.unassigned_scenes, rowContextOf(doc));
    expect(rows.map(label)).toEqual(["D1", "S11", "S12", "D2", "D3", "S31", "U", "S91"]);
    expect(rows.map((row) => row.groupId)).toEqual([1, 1, 1, 2, 3, 3, UNASSIGNED_GROUP, UNASSIGNED_GROUP]);
  });

  it("has no unassigned header without unassigned scenes", () => {
    const doc = document([day(1, [11])]);
    expect(buildContinuityRows(doc.continuity.story_days, [], rowContextOf(doc)).map(label)).toEqual(["D1", "S11"]);
  });

  it("gives each scene row its assignment and the costume it names, or none", () => {
    const doc = document([day(1, [11, 12, 13])], [], {
      costumes: [A],
      assignments: [assignment(11, 1, { notes: "torn" }), assignment(12, 99)],
      printMode: "costume",
    });
    const scenes = buildContinuityRows(doc.continuity.story_days, [], rowContextOf(doc)).filter((r) => r.kind === "scene");
    expect(scenes.map((r) => [r.assignment?.costume_id ?? null, r.costume?.name ?? null, r.printMode])).toEqual([
      [1, "A", "costume"],
      [99, null, "costume"],
      [null, null, "costume"],
    ]);
  });
});

describe("buildCostumeRuns", () => {
  // Each scene's assignment: a costume name, "-" for none, a trailing "?" when hidden from the sheet, "X" for a costume that does not exist.
  it.each([
    ["one costume throughout", ["A", "A", "A"], ["A@1"]],
    ["a scene without a costume neither starts nor ends a run", ["A", "-", "A"], ["A@1"]],
    ["a return to an earlier costume is a new run", ["A", "B", "A"], ["A@1", "B@2", "A@3"]],
    ["a hidden assignment is left out", ["A", "A?", "B", "A"], ["A@1", "B@3", "A@4"]],
    ["a hidden change does not break the run", ["A", "B?", "A"], ["A@1"]],
    ["an unknown costume is skipped and the run goes on", ["A", "X", "A", "B"], ["A@1", "B@4"]],
    ["no visible assignment, no run", ["-", "A?"], []],
  ])("%s", (_what, plan, expected) => {
    const costumes = new Map([A, B].map((c) => [c.id, c]));
    const assignments = new Map(
      plan.flatMap((spec, i) => {
        if (spec === "-") return [];
        const id = spec.startsWith("A") ? 1 : spec.startsWith("B") ? 2 : 99;
        return [[i + 1, assignment(i + 1, id, { show_in_costume_sheet: !spec.endsWith("?") })] as const];
      }),
    );
    const entries = plan.map((_, i) => entry(i + 1));
    const runs = buildCostumeRuns(entries, assignments, costumes);
    expect(runs.map((run) => `${run.costume.name}@${run.firstSceneId}`)).toEqual(expected);
  });
});

describe("costume sheet rows", () => {
  it("draws the first run at the top and a box before every later change", () => {
    const doc = document([day(1, [1, 2, 3, 4])], [], {
      costumes: [A, B],
      assignments: [
        assignment(1, 1),
        assignment(2, 1, { show_in_costume_sheet: false }),
        assignment(3, 2),
        assignment(4, 1),
      ],
    });
    const { rows, topRun } = buildCostumeSheetRows(doc.continuity.story_days[0].scenes, 7, rowContextOf(doc));
    expect(topRun?.costume.name).toBe("A");
    expect(rows.map(label)).toEqual(["S1", "S2", "BB", "S3", "BA", "S4"]);
    expect(new Set(rows.map((row) => row.groupId))).toEqual(new Set([7]));
  });

  it("starts the runs again on every day and puts the unassigned scenes last", () => {
    const doc = document([day(1, [1, 2]), day(2, [3]), day(3, [4])], [entry(5)], {
      costumes: [A, B],
      assignments: [assignment(1, 1), assignment(2, 2), assignment(3, 2), assignment(5, 1)],
    });
    const groups = buildCostumeSheetGroups(doc);
    expect(
      groups.map((g) => [g.storyDay?.day_number ?? null, g.topRun?.costume.name ?? null, g.rows.map(label)]),
    ).toEqual([
      [1, "A", ["S1", "BB", "S2"]],
      [2, "B", ["S3"]],
      [3, null, ["S4"]],
      [null, "A", ["S5"]],
    ]);
    expect(groups[3].rows[0].groupId).toBe(UNASSIGNED_GROUP);
  });
});

describe("buildOverviewRows", () => {
  it("lists days and unassigned scenes like a continuity list", () => {
    const sw = (id: number): SceneWithCharacters => ({ scene: scene(id), characters: [] });
    const rows = buildOverviewRows(
      [{ story_day: storyDay(4), scenes: [sw(1), sw(2)] }],
      [sw(3)],
      new Map(),
      new Map(),
    );
    expect(rows.map((row) => [row.kind, row.groupId, row.kind === "scene" ? row.sw.scene.id : null])).toEqual([
      ["day-header", 4, null],
      ["scene", 4, 1],
      ["scene", 4, 2],
      ["unassigned-header", UNASSIGNED_GROUP, null],
      ["scene", UNASSIGNED_GROUP, 3],
    ]);
  });
});
