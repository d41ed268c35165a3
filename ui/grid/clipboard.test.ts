import { describe, expect, it } from "vitest";
import { blockPaste, fillDown, fillValue, parseClipboardBlock, pastedText, selectionText, type GridFrame } from "./clipboard";

const rows = [
  ["1", "Anna", "", "Ann Actor"],
  ["2", "Ben", "", "Ben Actor"],
  ["3", "Cleo", "", ""],
];

/** Four columns, the third a custom one; ten display rows (minRows) over three data rows. */
const frame = (over: Partial<GridFrame> = {}): GridFrame => ({
  rows,
  dataRowAt: (display) => display,
  displayCount: 10,
  navigable: [0, 1, 2, 3],
  custom: new Set([2]),
  ...over,
});

describe("copy", () => {
  it("writes a 2 by 3 selection as two lines of three fields, a custom column as an empty field", () => {
    expect(selectionText(frame(), { startRow: 0, startCol: 1, endRow: 1, endCol: 3 })).toBe(
      "Anna\t\tAnn Actor\nBen\t\tBen Actor",
    );
  });

  it("follows the display order and leaves hidden columns out", () => {
    const sorted = frame({ dataRowAt: (display) => [2, 0, 1][display], navigable: [0, 1, 3] });
    expect(selectionText(sorted, { startRow: 0, startCol: 0, endRow: 1, endCol: 3 })).toBe(
      "3\tCleo\t\n1\tAnna\tAnn Actor",
    );
  });
});

describe("parsing pasted text", () => {
  it.each([
    ["one word", "Anna", null],
    ["a block of lines and tabs", "1\tAnna\n2\tBen", [["1", "Anna"], ["2", "Ben"]]],
    ["Windows line ends, values trimmed", " 1 \tAnna\r\n2\tBen\r\n", [["1", "Anna"], ["2", "Ben"]]],
    ["an empty interior line as an empty row of the block's width", "1\tAnna\n\n3\tCleo\n\n", [["1", "Anna"], ["", ""], ["3", "Cleo"]]],
    ["a single column with blank cells, row for row", "Anna\n\nCleo\n", [["Anna"], [""], ["Cleo"]]],
    ["one value ending in a line feed", "Anna\n", [["Anna"]]],
    ["a line of empty fields stays", "\t\na\tb", [["", ""], ["a", "b"]]],
  ])("%s", (_name, text, expected) => {
    expect(parseClipboardBlock(text)).toEqual(expected);
  });

  // As LibreOffice Calc, Excel and Google Sheets write cells that hold a line break, a tab or a quote.
  it.each([
    ["a two-line name stays one cell", '1\t"Anna\nBeck"\tJo\n2\tBen\t\n', [["1", "Anna\nBeck", "Jo"], ["2", "Ben", ""]]],
    ["a tab inside a cell does not shift the row", '"Crowd\tsouth"\t12\textra', [["Crowd\tsouth", "12", "extra"]]],
    ["a doubled quote is one quote", '"The ""Ferry"""\tI/T\n', [['The "Ferry"', "I/T"]]],
    ["Windows line ends inside and after a cell", '"a\r\nb"\tc\r\n', [["a\nb", "c"]]],
    ["one cell of two lines", '"line one\nline two"\n', [["line one\nline two"]]],
    ["an empty quoted cell", '""\tx\n', [["", "x"]]],
    ["a quote inside a cell is plain text", 'The "Ferry"\tx', [['The "Ferry"', "x"]]],
    ["a quote that does not end its cell is plain text", '"Hello," she said.\nNext', [['"Hello," she said.'], ["Next"]]],
    ["a quote that never closes is plain text", '"open\tcell\nnext', [['"open', "cell"], ["next"]]],
  ])("%s", (_name, text, expected) => {
    expect(parseClipboardBlock(text)).toEqual(expected);
  });
});

describe("block paste targets", () => {
  it("drops values beyond the last column", () => {
    const { changes, rowsToAdd } = blockPaste(frame(), [["a", "b"], ["c", "d"]], { displayRow: 0, col: 3 });
    expect(changes).toEqual([
      { row: 0, col: 3, value: "a" },
      { row: 1, col: 3, value: "c" },
    ]);
    expect(rowsToAdd).toBe(0);
  });

  it("appends one row for three lines pasted into the second-last of ten rows", () => {
    const ten = Array.from({ length: 10 }, () => ["", "", "", ""]);
    const { changes, rowsToAdd } = blockPaste(frame({ rows: ten }), [["a"], ["b"], ["c"]], { displayRow: 8, col: 0 });
    expect(changes.map((change) => change.row)).toEqual([8, 9, 10]);
    expect(rowsToAdd).toBe(1);
  });

  it("spreads values over visible columns only, in their order", () => {
    // column 1 hidden, column 2 collapsed: a pasted row skips both
    const { changes } = blockPaste(frame({ navigable: [0, 3] }), [["4", "Dan Actor", "extra"]], {
      displayRow: 0,
      col: 0,
    });
    expect(changes).toEqual([
      { row: 0, col: 0, value: "4" },
      { row: 0, col: 3, value: "Dan Actor" },
    ]);
  });

  it("follows the display order, then continues on new data rows after the larger of rows and display rows", () => {
    const sorted = frame({ dataRowAt: (display) => [2, 0, 1][display], displayCount: 3 });
    const { changes, rowsToAdd } = blockPaste(sorted, [["x"], ["y"], ["z"]], { displayRow: 1, col: 1 });
    expect(changes).toEqual([
      { row: 0, col: 1, value: "x" },
      { row: 1, col: 1, value: "y" },
      { row: 3, col: 1, value: "z" },
    ]);
    expect(rowsToAdd).toBe(1);
  });

  it("hands custom columns over like the others, for the owner to drop", () => {
    const { changes } = blockPaste(frame(), [["x", "y"]], { displayRow: 0, col: 1 });
    expect(changes).toEqual([
      { row: 0, col: 1, value: "x" },
      { row: 0, col: 2, value: "y" },
    ]);
  });
});

describe("filling", () => {
  it("puts one trimmed value into every selected cell but custom ones", () => {
    const changes = fillValue(frame(), { startRow: 0, startCol: 1, endRow: 1, endCol: 3 }, "  Extra ");
    expect(changes).toEqual([
      { row: 0, col: 1, value: "Extra" },
      { row: 0, col: 3, value: "Extra" },
      { row: 1, col: 1, value: "Extra" },
      { row: 1, col: 3, value: "Extra" },
    ]);
  });

  it("fills down from the first selected row and hands custom columns to the owner", () => {
    const result = fillDown(frame(), { startRow: 1, startCol: 1, endRow: 3, endCol: 2 });
    expect(result.changes).toEqual([
      { row: 2, col: 1, value: "Ben" },
      { row: 3, col: 1, value: "Ben" },
    ]);
    expect(result.custom).toEqual([{ col: 2, sourceRow: 1, targetRows: [2, 3] }]);
  });

  it("fills nothing for a one-row selection or into a hidden column", () => {
    expect(fillDown(frame(), { startRow: 1, startCol: 0, endRow: 1, endCol: 3 })).toEqual({ changes: [], custom: [] });
    const hidden = fillDown(frame({ navigable: [0] }), { startRow: 0, startCol: 0, endRow: 1, endCol: 1 });
    expect(hidden.changes).toEqual([{ row: 1, col: 0, value: "1" }]);
  });
});

describe("pastedText", () => {
  const carrying = (text: string) => ({ getData: (type: string) => (type === "text/plain" ? text : "") });
  it.each([
    ["text as it came", carrying("12\tA\n"), "12\tA\n"],
    ["a blank is text to paste", carrying(" "), " "],
    ["an empty clipboard, or one with only an image", carrying(""), { problem: "empty" }],
    ["no clipboard data at all", null, { problem: "unreadable" }],
    [
      "a read the page is refused",
      {
        getData: () => {
          throw new DOMException("Read permission denied.", "NotAllowedError");
        },
      },
      { problem: "unreadable" },
    ],
  ])("%s", (_label, data, expected) => {
    expect(pastedText(data)).toEqual(expected);
  });
});
