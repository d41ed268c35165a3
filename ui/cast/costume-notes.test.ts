import { describe, expect, it, vi } from "vitest";
import { NotesCommitter, NotesDrafts } from "./costume-notes";

function setup(stored: string | null = "old") {
  const events = { onSaved: vi.fn(), onFailed: vi.fn() };
  const sent: (string | null)[] = [];
  let fail = false;
  const write = vi.fn(async (notes: string | null) => {
    sent.push(notes);
    await Promise.resolve();
    if (fail) throw "Database error: disk I/O error";
  });
  return { committer: new NotesCommitter(stored, events), events, sent, write, failNext: (on: boolean) => (fail = on) };
}

describe("NotesCommitter", () => {
  it.each([
    ["an unchanged text sends nothing", "old", []],
    ["blanks around the stored text send nothing", "  old \n", []],
    ["a changed text is sent trimmed", "  new notes ", ["new notes"]],
    ["blanks only are sent as none", "   ", [null]],
  ])("%s", async (_what, text, expected) => {
    const { committer, sent, write } = setup();
    await committer.commit(text, write);
    expect(sent).toEqual(expected);
  });

  it("counts a text as saved only once the backend accepted it", async () => {
    const { committer, events, sent, write, failNext } = setup();
    failNext(true);
    await committer.commit("new", write);
    expect(events.onFailed).toHaveBeenCalledWith("Database error: disk I/O error");
    expect(committer.lastSaved).toBe("old");

    // The same text goes out again at the next commit, and then counts as saved.
    failNext(false);
    await committer.commit("new", write);
    await committer.commit("new", write);
    expect(sent).toEqual(["new", "new"]);
    expect(committer.lastSaved).toBe("new");
    expect(events.onSaved).toHaveBeenCalledOnce();
  });

  it("sends one cell's writes one after the other, each text once", async () => {
    const { committer, sent, write } = setup();
    const order: string[] = [];
    const slowWrite = async (notes: string | null) => {
      order.push(`start ${notes}`);
      await write(notes);
      await new Promise((resolve) => setTimeout(resolve, 5));
      order.push(`end ${notes}`);
    };
    // A blur, then the unmount and the window's flush with the same text, then an edit.
    void committer.commit("a", slowWrite);
    void committer.commit("a", slowWrite);
    void committer.commit(" a ", slowWrite);
    await committer.commit("ab", slowWrite);
    expect(order).toEqual(["start a", "end a", "start ab", "end ab"]);
    expect(sent).toEqual(["a", "ab"]);
  });

  it("sends nothing without a writer, as for a scene without a costume", async () => {
    const { committer, sent } = setup();
    await committer.commit("new", null);
    expect(sent).toEqual([]);
  });

  it("takes the stored notes as saved again after a reset", async () => {
    const { committer, sent, write } = setup(null);
    committer.reset("from another costume");
    await committer.commit("from another costume", write);
    expect(sent).toEqual([]);
  });
});

describe("NotesDrafts", () => {
  it("keeps a cell's text and saving while its row is away, and commits every cell at once", async () => {
    const events = { onSaved: vi.fn(), onFailed: vi.fn() };
    const drafts = new NotesDrafts(events);
    const sent: [number, string | null][] = [];
    const writer = (sceneId: number) => async (notes: string | null) => void sent.push([sceneId, notes]);

    const first = drafts.draft(1, "old", null);
    first.text = "typed, row scrolled away";
    first.write = writer(1);
    // The row comes back: the same draft, not the stored notes.
    expect(drafts.draft(1, "old", null).text).toBe("typed, row scrolled away");

    const second = drafts.draft(2, null, null);
    second.write = writer(2);
    await drafts.commitAll();
    await drafts.commitAll();
    expect(sent).toEqual([[1, "typed, row scrolled away"]]);
  });
});

describe("a cell that follows the stored notes", () => {
  function cell() {
    const drafts = new NotesDrafts({ onSaved: vi.fn(), onFailed: vi.fn() });
    const sent: (string | null)[] = [];
    const draft = drafts.draft(1, "old", "costume 1");
    drafts.setWrite(draft, async (notes) => void sent.push(notes));
    drafts.type(draft, "typed");
    return { drafts, draft, sent };
  }

  it("keeps its text while the stored state is the one it took", async () => {
    const { drafts, draft, sent } = cell();
    expect(drafts.follow(draft, "costume 1", "old", false)).toBeNull();
    await drafts.commit(draft);
    expect(sent).toEqual(["typed"]);
  });

  it("shows the stored notes of another costume, taking them as saved", async () => {
    const { drafts, draft, sent } = cell();
    expect(drafts.follow(draft, "costume 2", "from costume 2", false)).toBe("from costume 2");
    await drafts.commit(draft);
    expect(sent).toEqual([]);
  });

  it("does not take a keystroke away from a cell being edited: the typed text goes out, once", async () => {
    const { drafts, draft, sent } = cell();
    expect(drafts.follow(draft, "costume 2", "from costume 2", true)).toBeNull();
    // After the blur the same stored state does not show again over what was typed.
    expect(drafts.follow(draft, "costume 2", "from costume 2", false)).toBeNull();
    await drafts.commit(draft);
    expect(sent).toEqual(["typed"]);
  });
});
