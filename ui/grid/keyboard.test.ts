import { describe, expect, it } from "vitest";
import { cellKeyDecision, gridShortcut, type KeyLike, navigableColumns, rowBelow } from "./keyboard";

const key = (k: string, code: string, mods: Partial<KeyLike> = {}): KeyLike => ({
  key: k,
  code,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  shiftKey: false,
  ...mods,
});

describe("grid shortcuts", () => {
  it.each([
    ["Ctrl+D", key("d", "KeyD", { ctrlKey: true }), "fill-down"],
    ["Meta+C", key("c", "KeyC", { metaKey: true }), "copy"],
    ["Ctrl+V with Caps Lock", key("V", "KeyV", { ctrlKey: true }), "paste"],
    ["Ctrl+Shift+V", key("V", "KeyV", { ctrlKey: true, shiftKey: true }), "paste"],
    ["Ctrl+D on a Cyrillic layout", key("в", "KeyD", { ctrlKey: true }), "fill-down"],
    ["Ctrl+C on a Greek layout", key("ψ", "KeyC", { ctrlKey: true }), "copy"],
    // Dvorak puts "e" on the physical D key: the letter decides, not the key
    ["Ctrl+E on the physical D key", key("e", "KeyD", { ctrlKey: true }), null],
    ["D without Mod", key("d", "KeyD"), null],
    ["AltGr combinations", key("d", "KeyD", { ctrlKey: true, altKey: true }), null],
    ["Ctrl+A", key("a", "KeyA", { ctrlKey: true }), null],
  ] as const)("%s", (_name, event, expected) => {
    expect(gridShortcut(event)).toBe(expected);
  });
});

describe("keys in a text cell", () => {
  it.each([
    ["Enter in an empty cell with a suggestion", key("Enter", "Enter"), "", "13", false, { commit: "13", move: "down" }],
    ["Enter in a filled cell", key("Enter", "Enter"), "12", "13", false, { move: "down" }],
    ["Tab in an empty cell with a suggestion", key("Tab", "Tab"), "", "13", false, { commit: "13" }],
    ["Shift+Tab takes the suggestion and moves back", key("Tab", "Tab", { shiftKey: true }), "", "13", true, { commit: "13" }],
    ["Tab in the last navigable column", key("Tab", "Tab"), "x", undefined, true, { move: "next-row-first-column" }],
    ["Shift+ArrowDown", key("ArrowDown", "ArrowDown", { shiftKey: true }), "x", undefined, false, { move: "extend-down" }],
    ["ArrowDown alone moves the caret", key("ArrowDown", "ArrowDown"), "x", undefined, false, {}],
    ["Escape", key("Escape", "Escape"), "", "13", false, {}],
    ["typing", key("a", "KeyA"), "", "13", true, {}],
  ] as const)("%s", (_name, event, value, suggestion, last, expected) => {
    expect(cellKeyDecision(event, value, suggestion, last)).toEqual(expected);
  });
});

describe("moving down", () => {
  const unsorted = { displayIndexOf: (row: number) => row };
  const sorted = { rowOrder: [4, 0, 2], displayIndexOf: (row: number) => [4, 0, 2].indexOf(row) };

  it.each([
    ["unsorted: the next data row", 2, unsorted, { row: 3, append: false }],
    ["unsorted: a new row after the last", 4, unsorted, { row: 5, append: true }],
    ["sorted: the next display row", 0, sorted, { row: 2, append: false }],
    ["sorted: nothing after the last display row", 2, sorted, null],
    ["sorted: nothing for a row that is not displayed", 3, sorted, null],
  ] as const)("%s", (_name, row, order, expected) => {
    expect(rowBelow(row, order, 5)).toEqual(expected);
  });

  it("navigates only visible, expanded columns", () => {
    expect(navigableColumns(6, new Set([1]), new Set([4]))).toEqual([0, 2, 3, 5]);
  });
});
