import { describe, expect, it } from "vitest";
import { matchingOptions, opensOnTyping } from "./suggest";

const locations = ["Studio", "Studio B", "Harbour", "Old Town"];

describe("suggestion lists", () => {
  it.each([
    ["stu", ["Studio", "Studio B"]],
    ["O", ["Studio", "Studio B", "Harbour", "Old Town"]],
    ["", locations],
    ["town", ["Old Town"]],
    ["Beach", []],
  ])("%j matches %j", (text, expected) => {
    expect(matchingOptions(locations, text)).toEqual(expected);
  });

  it.each([
    ["several matches", ["Studio", "Studio B"], "stu", true],
    ["one match that is not the text yet", ["Old Town"], "town", true],
    ["the one match is the text, in another case", ["Studio"], "studio", false],
    ["no match", [], "Beach", false],
  ])("typing with %s opens the list: %s", (_name, matches, text, opens) => {
    expect(opensOnTyping(matches, text)).toBe(opens);
  });
});
