import { describe, expect, it } from "vitest";
import { pc, PRINT_CSS } from "./print-styles";

describe("the print stylesheet", () => {
  it("writes each rule as a class, numbers as pixels except unitless properties", () => {
    expect(PRINT_CSS).toContain(".qp-td { padding: 6px 8px 10px; vertical-align: top; border: 0.5px solid #cccccc;");
    expect(PRINT_CSS).toContain("line-height: 1.35;");
    expect(PRINT_CSS).toContain(".qp-photoBox {");
    expect(PRINT_CSS).toMatch(/\.qp-photoBox \{[^}]*margin-bottom: 8px;/);
    expect(PRINT_CSS).toMatch(/\.qp-costumeBoxPhoto \{ flex: 1;/);
  });

  it("uses colours a canvas renderer can read: hex only", () => {
    expect(PRINT_CSS).not.toMatch(/oklch|lab\(|color-mix|var\(/);
  });

  it("joins classes and skips the ones left out", () => {
    expect(pc("td", false, "notes", undefined)).toBe("qp-td qp-notes");
  });
});
