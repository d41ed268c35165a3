import { describe, expect, it } from "vitest";
import { errorMessage } from "./errors";

describe("errorMessage", () => {
  it.each([
    ["a plain command error", "No project open", "No project open"],
    [
      "the validation error, without its code",
      { code: "costume_not_found", message: "Costume does not exist" },
      "Costume does not exist",
    ],
    ["a thrown Error", new TypeError("Failed to fetch"), "Failed to fetch"],
    ["an object whose message is not text", { message: 42 }, "[object Object]"],
    ["null", null, "null"],
    ["undefined", undefined, "undefined"],
    ["an empty message", { message: "" }, ""],
  ])("%s", (_label, error, expected) => {
    expect(errorMessage(error)).toBe(expected);
  });
});
