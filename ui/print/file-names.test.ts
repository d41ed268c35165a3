import { describe, expect, it } from "vitest";
import {
  characterPrintTitle,
  combinedPrintTitle,
  exportFileName,
  folderOf,
  layoutFileLabel,
  overviewFileName,
  proposedPath,
  sanitizeFileNamePart,
  todayStamp,
  uniqueFileName,
} from "./file-names";

// 3 February 2025, late in the local evening: the stamp is the local date.
const day = new Date(2025, 1, 3, 23, 59, 30);

describe("sanitizeFileNamePart", () => {
  it.each([
    ["blanks and umlauts go, the hyphen stays", "Anna Maria Müller-Lüdenscheidt", "AnnaMariaMller-Ldenscheidt"],
    ["a name only in Cyrillic letters leaves nothing", "Анна Каренина", ""],
    ["tabs and line breaks count as whitespace", "Anna\tB\nC", "AnnaBC"],
    ["underscores and digits stay; dots, slashes and quotes go", 'Dr._No 7/"x".pdf', "Dr_No7xpdf"],
    ["symbols only", "#", ""],
  ])("%s", (_what, text, expected) => {
    expect(sanitizeFileNamePart(text)).toBe(expected);
  });
});

describe("todayStamp", () => {
  it.each([
    [day, "2025-02-03"],
    [new Date(2024, 11, 31, 0, 0, 0), "2024-12-31"],
    [new Date(987, 0, 9), "0987-01-09"],
  ])("%s gives %s", (date, expected) => {
    expect(todayStamp(date)).toBe(expected);
  });
});

describe("layoutFileLabel", () => {
  it.each([
    ["list", "ContinuityList"],
    ["sheet", "CostumeSheet"],
    ["anything else", "CostumeSheet"],
  ])("%s", (layout, expected) => {
    expect(layoutFileLabel(layout)).toBe(expected);
  });
});

describe("exportFileName", () => {
  it.each([
    [
      "separate, with affixes, role and name",
      { layoutType: "list", mode: "separate", charName: "Anna Berg", charRole: "7", prefix: "PROJ_", suffix: "_v1" },
      "PROJ_7_AnnaBerg_ContinuityList_2025-02-03_v1.pdf",
    ],
    ["separate without a role", { layoutType: "sheet", mode: "separate", charName: "Anna Berg" }, "AnnaBerg_CostumeSheet_2025-02-03.pdf"],
    ["a role of symbols only leaves a lone underscore", { layoutType: "list", mode: "separate", charName: "Anna", charRole: "#" }, "_Anna_ContinuityList_2025-02-03.pdf"],
    ["a name that sanitises to nothing leaves an empty part", { layoutType: "list", mode: "separate", charName: "Анна", charRole: "3" }, "3__ContinuityList_2025-02-03.pdf"],
    ["the role number enters as written, without padding", { layoutType: "list", mode: "separate", charName: "A", charRole: "07A" }, "07A_A_ContinuityList_2025-02-03.pdf"],
    ["combined names everybody, affixes included", { layoutType: "sheet", mode: "combined", charName: "Anna", charRole: "7", prefix: "P-", suffix: "-s" }, "P-All_CostumeSheet_2025-02-03-s.pdf"],
    ["separate with an empty name falls back to All", { layoutType: "list", mode: "separate", charName: "", charRole: "7" }, "All_ContinuityList_2025-02-03.pdf"],
    ["affixes are sanitised too", { layoutType: "list", mode: "separate", charName: "A", prefix: "my proj_/", suffix: " v2!" }, "myproj_A_ContinuityList_2025-02-03v2.pdf"],
  ] as const)("%s", (_what, options, expected) => {
    expect(exportFileName({ ...options, now: day })).toBe(expected);
  });
});

describe("print titles", () => {
  it.each([
    ["list", "Anna Berg", "7", "7_AnnaBerg_ContinuityList_2025-02-03"],
    ["sheet", "Anna Berg", null, "AnnaBerg_CostumeSheet_2025-02-03"],
    ["sheet", "Jürgen", "12", "12_Jrgen_CostumeSheet_2025-02-03"],
  ] as const)("%s of %s (role %s)", (layout, name, role, expected) => {
    expect(characterPrintTitle(layout, name, role, day)).toBe(expected);
  });

  it("a combined job and the overview are named without a character", () => {
    expect(combinedPrintTitle("list", day)).toBe("All_ContinuityList_2025-02-03");
    expect(overviewFileName(day)).toBe("Overview_2025-02-03.pdf");
  });
});

describe("uniqueFileName", () => {
  it.each([
    ["a new name stays", ["A.pdf"], "B.pdf", "B.pdf"],
    ["a repeated name gets _2 before the extension", ["7_Anna_ContinuityList_2025-02-03.pdf"], "7_Anna_ContinuityList_2025-02-03.pdf", "7_Anna_ContinuityList_2025-02-03_2.pdf"],
    ["the next free number", ["x.pdf", "x_2.pdf"], "x.pdf", "x_3.pdf"],
    ["a name that sanitised to nothing", ["PROJ__ContinuityList_2025-02-03.pdf"], "PROJ__ContinuityList_2025-02-03.pdf", "PROJ__ContinuityList_2025-02-03_2.pdf"],
    ["without extension the number goes at the end", ["notes"], "notes", "notes_2"],
  ])("%s", (_what, earlier, name, expected) => {
    const taken = new Set(earlier);
    expect(uniqueFileName(name, taken)).toBe(expected);
    expect(taken.has(expected)).toBe(true);
  });

  it("gives three characters of the same name, role and day three files", () => {
    const taken = new Set<string>();
    const name = exportFileName({ layoutType: "list", mode: "separate", charName: "Anna", charRole: "1", now: day });
    expect([1, 2, 3].map(() => uniqueFileName(name, taken))).toEqual([
      "1_Anna_ContinuityList_2025-02-03.pdf",
      "1_Anna_ContinuityList_2025-02-03_2.pdf",
      "1_Anna_ContinuityList_2025-02-03_3.pdf",
    ]);
  });
});

describe("paths of the export dialogs", () => {
  it.each([
    ["/home/anna/exports/Overview_2025-02-03.pdf", "/home/anna/exports"],
    ["/Overview.pdf", "/"],
    ["Overview.pdf", ""],
    ["/home/anna/a\\b.pdf", "/home/anna"],
  ])("the folder of %s is %j", (path, folder) => {
    expect(folderOf(path)).toBe(folder);
  });

  it.each([
    [null, "Overview_2025-02-03.pdf", "Overview_2025-02-03.pdf"],
    ["", "Overview_2025-02-03.pdf", "Overview_2025-02-03.pdf"],
    ["/home/anna/exports", "x.pdf", "/home/anna/exports/x.pdf"],
    ["/", "x.pdf", "/x.pdf"],
  ])("folder %j and name %s propose %s", (folder, name, expected) => {
    expect(proposedPath(folder, name)).toBe(expected);
  });
});
