import { describe, expect, it } from "vitest";
import type { Character } from "../base/api/types";
import {
  buildCharacterInput,
  characterToRow,
  formToCharacterInput,
  isRowFilled,
  parseExtraType,
  parseQuantity,
} from "./character-columns";

const stored: Character = {
  id: 4,
  role_number: "7",
  character_name: "Old name",
  actor_name: "Kept Actor",
  character_type: "extra",
  quantity: 12,
  sort_position: 30,
  notes: "Wears glasses",
};

describe("building a record from a row", () => {
  it("a new principal: trimmed cells, nulls for empty ones, no id", () => {
    expect(buildCharacterInput("principals", [" A09 ", " Anna ", "  "], null, undefined)).toEqual({
      role_number: "A09",
      character_name: "Anna",
      actor_name: null,
      character_type: "principal",
      quantity: 1,
    });
  });

  it("a renamed principal keeps notes and sort position from the stored record", () => {
    const input = buildCharacterInput("principals", ["", "Anna B.", "Ann Actor"], 4, { ...stored, character_type: "principal" });
    expect(input).toEqual({
      id: 4,
      role_number: null,
      character_name: "Anna B.",
      actor_name: "Ann Actor",
      character_type: "principal",
      quantity: 1,
      sort_position: 30,
      notes: "Wears glasses",
    });
  });

  it("an extra keeps its actor, which has no column", () => {
    const input = buildCharacterInput("extras", ["7", "Crowd", "3", "stunt"], 4, stored);
    expect(input).toMatchObject({ id: 4, actor_name: "Kept Actor", character_type: "stunt", quantity: 3 });
  });

  it.each([
    ["an empty type", "", "extra"],
    ["a type with blanks", " double ", "double"],
    ["the type cell's name for a stored type", "Stunt Double", "stuntdouble"],
  ])("an extra with %s", (_name, type, expected) => {
    expect(buildCharacterInput("extras", ["", "Crowd", "1", type], null, undefined).character_type).toBe(expected);
  });

  it.each([
    ["", "extra"],
    ["Extra", "extra"],
    ["EXTRA", "extra"],
    [" stunt ", "stunt"],
    ["Double", "double"],
    ["Stunt Double", "stuntdouble"],
    ["stunt double", "stuntdouble"],
    ["STUNTDOUBLE", "stuntdouble"],
    ["Dancer", null],
    ["principal", null],
    ["Stunt Dbl", null],
  ])("the extra type %j reads as %j", (typed, expected) => {
    expect(parseExtraType(typed)).toBe(expected);
  });

  it("never sends the id of a stored record to a row without one", () => {
    expect(buildCharacterInput("extras", ["", "Crowd", "1", ""], null, stored)).not.toHaveProperty("id");
  });

  it.each([
    ["12", 12],
    [" 3 people", 3],
    ["0", 1],
    ["", 1],
    ["many", 1],
    ["-2", 1],
    ["007", 7],
  ])("quantity %j is saved as %d", (text, quantity) => {
    expect(parseQuantity(text)).toBe(quantity);
  });
});

describe("rows", () => {
  it("a row is filled only by its name", () => {
    expect(isRowFilled("principals", ["12", "  ", "Actor"])).toBe(false);
    expect(isRowFilled("extras", ["", "Crowd", "", ""])).toBe(true);
    expect(isRowFilled("principals", undefined)).toBe(false);
  });

  it("stored characters become rows in column order", () => {
    expect(characterToRow("principals", { ...stored, role_number: null, actor_name: null })).toEqual(["", "Old name", ""]);
    expect(characterToRow("extras", stored)).toEqual(["7", "Old name", "12", "extra"]);
  });
});

describe("the list's form", () => {
  const values = { name: "  Crowd ", actor: " ", role: " E1 ", type: "stunt" as const, quantity: "0", notes: "" };
  it("sends trimmed texts, nulls for blanks, the chosen type, and no sort position", () => {
    expect(formToCharacterInput(values, 9, false)).toEqual({
      id: 9,
      character_name: "Crowd",
      actor_name: null,
      role_number: "E1",
      notes: null,
      character_type: "stunt",
      quantity: 1,
    });
  });

  it("always saves principals as principals, and new ones without an id", () => {
    const input = formToCharacterInput({ ...values, quantity: "4" }, undefined, true);
    expect(input).toMatchObject({ character_type: "principal", quantity: 4 });
    expect(input).not.toHaveProperty("id");
  });
});
