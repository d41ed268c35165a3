import { describe, expect, it } from "vitest";
import { duplicateDefaultPath, titleFromPath } from "./project-paths";

describe("titleFromPath", () => {
  it.each([
    ["/films/Budget.DB", "Budget"],
    ["/films/pilot.db", "pilot"],
    ["C:\\films\\Pilot.Db", "Pilot"],
    ["/mixed\\sep/Season 2.db", "Season 2"],
    // only one final extension goes, and only ".db"
    ["/films/backup.db.db", "backup.db"],
    ["/films/notes.sqlite", "notes.sqlite"],
    ["/films/my.dbx", "my.dbx"],
    ["plain.db", "plain"],
  ])("%s gives %s", (path, title) => {
    expect(titleFromPath(path)).toBe(title);
  });
});

describe("duplicateDefaultPath", () => {
  it.each([
    ["/films/pilot.db", "Pilot", "/films/Pilot (Copy).db"],
    ["C:\\films\\pilot.db", "Pilot", "C:\\films\\Pilot (Copy).db"],
    // the title is taken literally, even where it would not make a good file name
    ["/films/a.db", "Ep 1/2: Finale", "/films/Ep 1/2: Finale (Copy).db"],
    ["pilot.db", "Pilot", "Pilot (Copy).db"],
  ])("%s titled %s offers %s", (path, title, expected) => {
    expect(duplicateDefaultPath(path, title)).toBe(expected);
  });
});
