// Driving a bulk table's row store and saver in tests, as the grid does.

import type { GridRowStore } from "./grid-rows";
import type { SaveErrorLine } from "./table-saver";

/** Types into a cell as the grid commits it: the cell is set and the row marked dirty. */
export const typing = (store: GridRowStore) => (row: number, col: number, value: string) => {
  store.updateRow(row, (cells) => (cells[col] = value));
  store.markDirty(row);
};

/** The error lines as [row, the problem's kind or the failure's text]. */
export const errorKinds =
  <P extends { kind: string }>(saver: { errorLines(): SaveErrorLine<P>[] }) =>
  () =>
    saver.errorLines().map(({ row, error }) => [row, error.kind === "problem" ? error.problem.kind : String(error.error)]);

/**
 * Commands answered in memory by a test's fake backend, any of which can be
 * held or made to fail; each call is logged as the command and its detail.
 */
export class FakeCommands {
  log: string[] = [];
  private holds = new Map<string, Promise<void>>();
  private failures = new Map<string, unknown>();

  /** The next call of `command` waits until the returned function is called. */
  hold(command: string): () => void {
    let release!: () => void;
    this.holds.set(command, new Promise<void>((resolve) => (release = resolve)));
    return release;
  }

  failNext(command: string, error: unknown) {
    this.failures.set(command, error);
  }

  protected async enter(command: string, detail = "") {
    this.log.push(detail ? `${command} ${detail}` : command);
    const held = this.holds.get(command);
    if (held) {
      this.holds.delete(command);
      await held;
    }
    if (this.failures.has(command)) {
      const failure = this.failures.get(command);
      this.failures.delete(command);
      throw failure;
    }
  }
}
