import { describe, expect, it } from "vitest";
import { fitToColumns, type GridColumn, oneLine } from "./grid-columns";

describe("oneLine", () => {
  it.each([
    ["a line feed", "12\nA", "12 A"],
    ["a carriage return and line feed", "12\r\nA", "12 A"],
    ["a bare carriage return", "12\rA", "12 A"],
    ["each break of several its own space", "Pier\n\n3\r\rB", "Pier  3  B"],
    ["a line feed then a carriage return: two breaks", "a\n\rb", "a  b"],
    ["no break", "Harbour, Pier 3", "Harbour, Pier 3"],
    ["tabs and blanks untouched", "a\t b", "a\t b"],
  ])("%s", (_label, text, expected) => {
    expect(oneLine(text)).toBe(expected);
  });
});

describe("fitToColumns", () => {
  const columns: GridColumn[] = [
    { key: "sceneNum", header: "Scene #" },
    { key: "synopsis", header: "Synopsis", multiline: true },
    { key: "chars", header: "Characters", custom: {} },
    { key: "location", header: "Location", renderCell: () => null },
  ];

  it.each([
    ["a one-line column takes a break as a space", 0, "12\nA", "12 A"],
    ["a one-line column with its own editor the same", 3, "Old\r\nTown", "Old Town"],
    ["a multi-line column keeps its breaks", 1, "Anna lands.\r\nBen waits.", "Anna lands.\r\nBen waits."],
    ["a column that is not plain text is left to its owner", 2, "x\ny", "x\ny"],
    ["a column the grid does not have is left alone", 7, "x\ny", "x\ny"],
  ])("%s", (_label, col, value, expected) => {
    expect(fitToColumns([{ row: 4, col, value }], columns)).toEqual([{ row: 4, col, value: expected }]);
  });

  it("keeps the batch's order and the changes that need nothing", () => {
    const batch = [
      { row: 0, col: 1, value: "a\nb" },
      { row: 0, col: 0, value: "1\n2" },
      { row: 1, col: 0, value: "3" },
    ];
    const fitted = fitToColumns(batch, columns);
    expect(fitted).toEqual([
      { row: 0, col: 1, value: "a\nb" },
      { row: 0, col: 0, value: "1 2" },
      { row: 1, col: 0, value: "3" },
    ]);
    expect(fitted[2]).toBe(batch[2]);
  });
});
