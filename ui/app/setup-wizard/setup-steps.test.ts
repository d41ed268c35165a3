import { describe, expect, it } from "vitest";
import { nextSetupStep, type SetupEvent, type SetupStep } from "./setup-steps";

describe("set-up steps", () => {
  it.each<[SetupStep, SetupEvent, SetupStep | "finish"]>([
    ["mode-select", "empty", "finish"],
    ["mode-select", "import", "principals"],
    ["principals", "saved", "extras"],
    ["extras", "saved", "scenes"],
    ["scenes", "saved", "finish"],
    // only forward, and only by what ends the step
    ["mode-select", "saved", "mode-select"],
    ["principals", "empty", "principals"],
    ["extras", "import", "extras"],
    ["scenes", "empty", "scenes"],
  ])("%s + %s -> %s", (step, event, expected) => {
    expect(nextSetupStep(step, event)).toBe(expected);
  });
});
