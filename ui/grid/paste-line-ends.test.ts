import { describe, expect, it } from "vitest";
import { parseClipboardBlock } from "./clipboard";

// Old Mac programs and some text tools end their lines in a bare carriage
// return: such a block lands row for row, as from any other program.
describe("pasted lines, whatever ends them", () => {
  const rows = [
    ["1", "Anna", "Jo Beck"],
    ["2", "Ben", ""],
    ["3", "Cleo", "Li"],
  ];
  it.each([
    ["line feeds", "\n"],
    ["carriage return and line feed", "\r\n"],
    ["bare carriage returns", "\r"],
  ])("%s split the block into the same rows", (_, end) => {
    const text = rows.map((cells) => cells.join("\t")).join(end) + end;
    expect(parseClipboardBlock(text)).toEqual(rows);
  });

  it.each([
    ["a single column", "Anna\rBen\rCleo", [["Anna"], ["Ben"], ["Cleo"]]],
    ["an empty line inside, as an empty row", "Anna\r\rCleo\r", [["Anna"], [""], ["Cleo"]]],
    ["one value and its line end", "Anna\r", [["Anna"]]],
  ])("bare carriage returns: %s", (_, text, expected) => {
    expect(parseClipboardBlock(text)).toEqual(expected);
  });
});
