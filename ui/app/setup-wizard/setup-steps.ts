// The steps of a new project's set-up: the choice between an empty project and
// a quick import, then the principals, the extras and the scenes, only forward.

export type SetupStep = "mode-select" | "principals" | "extras" | "scenes";

/** What ends a step: a choice on the first page, or the step's table saved as a whole. */
export type SetupEvent = "empty" | "import" | "saved";

/** The step that follows, or "finish" (the project view opens); anything else keeps the step. */
export function nextSetupStep(step: SetupStep, event: SetupEvent): SetupStep | "finish" {
  switch (step) {
    case "mode-select":
      return event === "empty" ? "finish" : event === "import" ? "principals" : step;
    case "principals":
      return event === "saved" ? "extras" : step;
    case "extras":
      return event === "saved" ? "scenes" : step;
    case "scenes":
      return event === "saved" ? "finish" : step;
  }
}
