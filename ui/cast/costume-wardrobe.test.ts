import { describe, expect, it } from "vitest";
import { costume } from "../print/test-fixtures";
import { costumeRecord } from "./costume-wardrobe";

describe("costumeRecord", () => {
  it.each([
    [
      "a new costume: name trimmed, blank fields as none",
      undefined,
      { name: "  Coat ", description: "   ", notes: "" },
      { character_id: 3, name: "Coat", description: null, notes: null },
    ],
    [
      "an edited costume keeps its id",
      costume(8, "Coat"),
      { name: "Coat", description: " long, grey ", notes: "from stock" },
      { id: 8, character_id: 3, name: "Coat", description: "long, grey", notes: "from stock" },
    ],
  ])("%s", (_what, existing, values, expected) => {
    expect(costumeRecord(3, existing, values)).toEqual(expected);
  });
});
