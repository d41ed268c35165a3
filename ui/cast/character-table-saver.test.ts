import { describe, expect, it } from "vitest";
import { castTable, FakeCastBackend } from "./test-cast-table";

// What only the character tables do; what every bulk table does is in table-savers.test.ts.
describe("character table saving", () => {
  it.each([
    ["the type cell's own name", "Stunt Double", "stuntdouble"],
    ["a name in capitals", "EXTRA", "extra"],
    ["a stored value", "double", "double"],
    ["a blank type", "  ", "extra"],
  ])("saves an extra typed with %s as its type", async (_, typed, stored) => {
    const backend = new FakeCastBackend();
    const t = castTable(backend, { kind: "extras", rows: [["", "", "", ""]] });
    t.type(0, 1, "Crowd");
    t.type(0, 3, typed);
    await t.saver.saveRow(0);
    expect(backend.characters.map((c) => c.character_type)).toEqual([stored]);
    expect(t.errors()).toEqual([]);
  });

  it("does not send an extra of a type it does not know: the row says which types there are", async () => {
    const backend = new FakeCastBackend();
    const t = castTable(backend, { kind: "extras", rows: [["", "Crowd", "3", "Dancer"]] });
    t.store.markDirty(0);
    await t.saver.saveRow(0);
    expect(backend.log).toEqual([]);
    expect(t.errors()).toEqual([[0, "type"]]);
  });

  it("refuses a saved row whose name was cleared instead of leaving it silently unsaved", async () => {
    const backend = new FakeCastBackend([{ id: 4, character_name: "Anna" }]);
    const t = castTable(backend, { rows: [["1", "Anna", ""]], ids: [4] });
    t.type(0, 1, " ");
    await t.saver.saveRow(0);
    expect(backend.log).toEqual([]);
    expect(t.errors()).toEqual([[0, "blank-name"]]);
    expect(t.saver.unsavedRows()).toHaveLength(1);
  });

  it("leaves a row without a name alone: it is not saved and says nothing", async () => {
    const backend = new FakeCastBackend();
    const t = castTable(backend, { rows: [["", "", ""]] });
    t.type(0, 0, "12");
    await t.saver.saveRow(0);
    expect(backend.log).toEqual([]);
    expect(t.errors()).toEqual([]);
  });

  it("saves every filled row in order, changed or not; the first failure ends it and earlier rows keep their records", async () => {
    const backend = new FakeCastBackend([{ id: 7, character_name: "Anna" }]);
    const upserts = { count: 0 };
    const upsert = backend.upsert;
    backend.upsert = async (input) => {
      if (++upserts.count === 3) throw "validation_failed";
      return upsert(input);
    };
    const t = castTable(backend, {
      rows: [["1", "Anna", ""], ["", "", "no name"], ["3", "Cleo", ""], ["4", "Dan", ""]],
      ids: [7, null, null, null],
      autoSave: false,
    });
    expect(await t.saver.saveAll()).toBe(false);
    expect(backend.log.map((call) => call.split(" ")[1])).toEqual(["Anna", "Cleo"]);
    expect(t.store.getRecordIds()).toEqual([7, null, 100, null]);
    expect(t.errors()).toEqual([[3, "validation_failed"]]);
  });

  it("removes a saved row without asking or deleting in a table without autosave", () => {
    const backend = new FakeCastBackend([{ id: 7, character_name: "Anna" }]);
    const t = castTable(backend, { rows: [["1", "Anna", ""]], ids: [7], autoSave: false });
    expect(t.saver.requestDelete(0)).toBeNull();
    expect(t.store.getTextRows()).toHaveLength(0);
    expect(backend.log).toEqual([]);
  });
});
