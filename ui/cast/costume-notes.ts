// The saving behind a notes cell (a costume assignment's notes, a character's
// actor notes in a scene). A cell commits when it loses the focus, when it goes
// away and when the project or the window closes; only a text that differs
// from the last one the backend accepted is sent. A failed write does not count
// as saved, so the next commit sends the text again.

export type NotesWrite = (notes: string | null) => Promise<unknown>;

export interface NotesCommitterEvents {
  onSaved(): void;
  onFailed(error: unknown): void;
}

export class NotesCommitter {
  #lastSaved: string;
  #queue: Promise<void> = Promise.resolve();

  constructor(
    stored: string | null,
    private readonly events: NotesCommitterEvents,
  ) {
    this.#lastSaved = stored ?? "";
  }

  get lastSaved(): string {
    return this.#lastSaved;
  }

  /** Takes the stored notes as the saved state again, when the cell shows them afresh. */
  reset(stored: string | null): void {
    this.#lastSaved = stored ?? "";
  }

  /**
   * Sends the trimmed text (null when empty) when it differs from the last
   * saved text. Writes of one cell go out one after the other, so an earlier
   * text can never land after a later one. Resolves when this commit has settled.
   */
  commit(text: string, write: NotesWrite | null): Promise<void> {
    const trimmed = text.trim();
    this.#queue = this.#queue.then(async () => {
      if (write === null || trimmed === this.#lastSaved) return;
      try {
        await write(trimmed === "" ? null : trimmed);
        this.#lastSaved = trimmed;
        this.events.onSaved();
      } catch (error) {
        this.events.onFailed(error);
      }
    });
    return this.#queue;
  }
}

/** What a notes cell holds while its row may come and go: its text, its saving, and the stored state it last took. */
export interface NotesDraft {
  text: string;
  committer: NotesCommitter;
  write: NotesWrite | null;
  /** The stored state the cell last showed, for cells that follow the stored notes. */
  seen: unknown;
}

/**
 * The notes cells of one screen, by scene. A long list draws only the rows in
 * view, so a cell's text and its saving live here rather than in the row: a
 * row that scrolls away and back shows what it showed, and closing the
 * project or the window commits every cell, drawn or not.
 */
export class NotesDrafts {
  readonly #drafts = new Map<number, NotesDraft>();

  constructor(private readonly events: NotesCommitterEvents) {}

  /** The draft of a scene, made from the stored notes the first time. */
  draft(sceneId: number, stored: string | null, seen: unknown): NotesDraft {
    let draft = this.#drafts.get(sceneId);
    if (!draft) {
      draft = { text: stored ?? "", committer: new NotesCommitter(stored, this.events), write: null, seen };
      this.#drafts.set(sceneId, draft);
    }
    return draft;
  }

  /** Takes what the user typed; it goes out at the cell's next commit. */
  type(draft: NotesDraft, text: string): void {
    draft.text = text;
  }

  /** The write the cell's commits go through now (none while its scene has no costume). */
  setWrite(draft: NotesDraft, write: NotesWrite | null): void {
    draft.write = write;
  }

  /**
   * For a cell that follows the stored notes: when the stored state changed
   * since the cell last took it, the cell shows the stored notes again, unless
   * it is being edited, when what was typed stays and goes out at its next
   * commit. Returns the text to show, or null when the cell keeps its own.
   */
  follow(draft: NotesDraft, seen: unknown, stored: string | null, editing: boolean): string | null {
    if (draft.seen === seen) return null;
    draft.seen = seen;
    if (editing) return null;
    draft.text = stored ?? "";
    draft.committer.reset(stored);
    return draft.text;
  }

  commit(draft: NotesDraft): Promise<void> {
    return draft.committer.commit(draft.text, draft.write);
  }

  /** Commits every cell's text that differs from what the backend last accepted. */
  async commitAll(): Promise<void> {
    await Promise.all([...this.#drafts.values()].map((draft) => this.commit(draft)));
  }
}
