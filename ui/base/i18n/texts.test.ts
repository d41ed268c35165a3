import { describe, expect, it } from "vitest";
import { de } from "./de";
import { en } from "./en";
import { createTexts } from "./texts";

const placeholders = (text: string) => [...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]).sort();

describe("text tables", () => {
  it("German holds exactly the English keys", () => {
    expect(Object.keys(de).sort()).toEqual(Object.keys(en).sort());
  });

  it("German texts use the same placeholders as English", () => {
    const mismatched = Object.keys(en).filter(
      (key) => placeholders(en[key as keyof typeof en]).join() !== placeholders(de[key as keyof typeof de]).join(),
    );
    expect(mismatched).toEqual([]);
  });

  it("every text is non-empty plain text", () => {
    for (const table of [en, de]) {
      for (const [key, text] of Object.entries(table)) {
        expect(text, key).not.toBe("");
        expect(text, key).not.toMatch(/<[a-z]/i);
      }
    }
  });

  it("plural keys come in _one/_other pairs", () => {
    const keys = Object.keys(en);
    for (const key of keys.filter((k) => k.endsWith("_one"))) {
      expect(keys).toContain(key.replace(/_one$/, "_other"));
    }
  });
});

describe("resolving a key", () => {
  it.each([
    ["en", 0, "0 scenes"],
    ["en", 1, "1 scene"],
    ["en", 2, "2 scenes"],
    ["de", 0, "0 Szenen"],
    ["de", 1, "1 Szene"],
    ["de", 5, "5 Szenen"],
  ])("%s scenes_count with %i", (language, count, expected) => {
    expect(createTexts(language).t("scenes_count", { count })).toBe(expected);
  });

  it("chooses the costume delete body by the number of assigned scenes", () => {
    const { t } = createTexts("en");
    expect(t("costumes_delete_body_assigned", { name: "Coat", count: 1 })).toBe(
      'This will permanently delete "Coat" and remove it from 1 scene.',
    );
    expect(t("costumes_delete_body_assigned", { name: "Coat", count: 3 })).toBe(
      'This will permanently delete "Coat" and remove it from 3 scenes.',
    );
  });

  it("fills placeholders without escaping", () => {
    const { t } = createTexts("de");
    expect(t("dashboard_open_failed", { error: "File not found: /a & <b>.db" })).toBe(
      "Projekt konnte nicht geöffnet werden: File not found: /a & <b>.db",
    );
    expect(t("bulk_export_pdf_generating", { current: 2, total: 7 })).toBe("Generiere 2 von 7…");
  });

  it("shows a placeholder without a value as nothing", () => {
    const { t } = createTexts("en");
    expect(t("scenes_day_header")).toBe("Day ");
    expect(t("setup_row_error", { row: 3, error: undefined })).toBe("Row 3: ");
  });

  it("shows a key missing from both tables as the key itself", () => {
    expect(createTexts("de").t("no_such_key")).toBe("no_such_key");
  });

  it("keeps the slash of enumeration keys", () => {
    expect(createTexts("en").t("enum_INT/EXT")).toBe("INT/EXT");
    expect(createTexts("de").t("enum_INT/EXT")).toBe("I/A");
  });

  it.each([
    ["fr", "Close Project"],
    ["de-AT", "Projekt schließen"],
  ])("language %s falls back to its table", (language, expected) => {
    expect(createTexts(language).t("close_project")).toBe(expected);
  });

  it("switches language at run time", async () => {
    const texts = createTexts("en");
    await texts.changeLanguage("de");
    expect(texts.t("cancel")).toBe("Abbrechen");
  });
});
