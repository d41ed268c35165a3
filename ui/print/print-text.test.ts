import { describe, expect, it } from "vitest";
import { createTexts } from "../base/i18n/texts";
import {
  characterTitle,
  coCharactersText,
  dayLabel,
  headerDate,
  locationLine,
  notesCellContent,
  notesColumnTitle,
  overviewCharacterLines,
  printedSceneNumber,
} from "./print-text";
import { assignment, character, costume, entry, scene, storyDay } from "./test-fixtures";

const en = createTexts("en").t;
const de = createTexts("de").t;

describe("characterTitle", () => {
  it.each([
    ["1", "01 | Anna"],
    ["7", "07 | Anna"],
    ["12", "12 | Anna"],
    ["112", "112 | Anna"],
    [null, "Anna"],
    ["", "Anna"],
  ])("role %s", (role, expected) => {
    expect(characterTitle({ role_number: role, character_name: "Anna" })).toBe(expected);
  });
});

describe("locationLine", () => {
  const locations = new Map([[1, { id: 1, name: "Harbour", sort_position: 10, notes: null }]]);
  const details = new Map([[5, { id: 5, location_id: 1, name: "Pier 3", sort_position: 10 }]]);
  it.each([
    ["location and detail", { location_id: 1, location_detail_id: 5 }, "Harbour, Pier 3"],
    ["location only", { location_id: 1 }, "Harbour"],
    ["a location unknown to the list", { location_id: 2, location_detail_id: 5 }, "Pier 3"],
    ["nothing set", {}, ""],
  ])("%s", (_what, fields, expected) => {
    expect(locationLine(scene(1, fields), locations, details)).toBe(expected);
  });
});

describe("the other characters of a scene", () => {
  const me = character(1, { character_name: "Anna" });
  const ben = character(2, { character_name: "Ben" });
  const guests = character(3, { character_name: "Guests", character_type: "extra", quantity: 12 });
  const stunt = character(4, { character_name: "Fall Guy", character_type: "stunt" });

  it("lists principals, then the rest with quantities, never the document's own character", () => {
    const e = entry(1, { co_principals: [me, ben], co_extras: [guests, stunt] });
    expect(coCharactersText(e, 1)).toBe("Ben, Guests ×12, Fall Guy ×1");
    expect(coCharactersText(entry(2, { co_extras: [me] }), 1)).toBe("");
  });

  it("splits the overview's characters into principals and the others", () => {
    expect(overviewCharacterLines({ scene: scene(1), characters: [me, guests, ben, stunt] })).toEqual({
      principals: "Anna, Ben",
      others: "Guests ×12, Fall Guy ×1",
    });
  });
});

describe("the fourth column", () => {
  const coat = costume(1, "Coat");
  const worn = assignment(1, 1, { notes: "torn sleeve" });
  const hidden = assignment(1, 1, { show_in_costume_sheet: false });
  it.each([
    ["notes", "Notes", worn, coat, "limps", { costume: null, actorNotes: "limps" }],
    ["costume", "Costume", worn, coat, "limps", { costume: { name: "Coat", notes: "torn sleeve" }, actorNotes: null }],
    ["costume", "Costume", null, null, "limps", { costume: null, actorNotes: null }],
    ["both", "Costume / Notes", hidden, coat, null, { costume: { name: "Coat", notes: null }, actorNotes: null }],
    ["both", "Costume / Notes", worn, null, "limps", { costume: null, actorNotes: "limps" }],
    ["weird", "Costume / Notes", worn, coat, "limps", { costume: { name: "Coat", notes: "torn sleeve" }, actorNotes: "limps" }],
  ] as const)("mode %s", (mode, title, a, c, notes, expected) => {
    expect(notesColumnTitle(en, mode)).toBe(title);
    expect(notesCellContent(mode, a, c, notes)).toEqual(expected);
  });

  it("is titled in the interface language", () => {
    expect(notesColumnTitle(de, "both")).toBe(`${de("continuity_col_costume")} / ${de("continuity_col_notes")}`);
  });
});

describe("labels of days and scenes", () => {
  it.each([
    [storyDay(3, { day_number: 3 }), "Day 3", "Spieltag 3"],
    [storyDay(3, { day_number: 3, title: "Wedding" }), "Day 3 — Wedding", "Spieltag 3 — Wedding"],
    [null, "Unassigned", "Nicht zugeordnet"],
  ])("%#", (d, english, german) => {
    expect(dayLabel(en, d)).toBe(english);
    expect(dayLabel(de, d)).toBe(german);
  });

  it.each([
    [{ episode: "E2", scene_number: "14" }, true, "E2 - 14"],
    [{ episode: "E2", scene_number: "14" }, false, "14"],
    [{ episode: "   ", scene_number: "14" }, true, "14"],
    [{ episode: " E2 ", scene_number: "14A" }, true, "E2 - 14A"],
  ])("scene number %#", (fields, includeEpisode, expected) => {
    expect(printedSceneNumber(scene(1, fields), includeEpisode)).toBe(expected);
  });

  it("dates page headers in the German numeric form", () => {
    expect(headerDate(new Date(2025, 1, 3))).toBe("3.2.2025");
  });
});
