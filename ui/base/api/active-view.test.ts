import { describe, expect, it } from "vitest";
import { navViewOf, type ViewName } from "./active-view";

describe("the sidebar entry of a view", () => {
  it.each<[ViewName, ViewName]>([
    ["character-continuity", "characters"],
    ["character-costumes", "costumes"],
    ["characters", "characters"],
    ["scenes", "scenes"],
    ["settings", "settings"],
  ])("%s highlights %s", (view, entry) => {
    expect(navViewOf(view)).toBe(entry);
  });
});
