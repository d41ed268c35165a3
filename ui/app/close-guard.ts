// Nothing typed goes astray on the way out: closing the project or the
// window settles every held write first and asks before it drops table rows
// that could not be saved; leaving the page (a reload, the tab closed) sends
// what it can and, while anything is still unsaved, has the browser ask the
// user to stay. A page hidden sends what it holds too: the browser may discard
// it later without a word.

import { shell } from "../base/api/shell";
import { texts } from "../base/i18n";
import { type CloseCalls, mayClose } from "./lifecycle";
import { closingForGood, type InFlight, settlePendingWrites, startLeaving } from "../base/api/pending-writes";

// Screens whose tables save only when asked (the setup wizard's steps): rows
// they hold were never tried, so the question must not say saving failed.
let savedOnRequest = 0;

/** Marks such a screen as shown until the returned function is called. */
export function rowsSavedOnRequest(): () => void {
  savedOnRequest++;
  return () => {
    savedOnRequest--;
  };
}

/** The question before rows that could not be saved are dropped; true to close anyway. */
export function confirmUnsavedRows(count: number): Promise<boolean> {
  return shell().message({
    title: texts.t("unsaved_rows_title"),
    message: texts.t(savedOnRequest > 0 ? "unsaved_rows_not_yet_close" : "unsaved_rows_close", { count }),
    kind: "warning",
    buttons: "ok_cancel",
  });
}

/** What closing the project or the window needs to settle and ask. */
export function closeGuardCalls(inFlight: InFlight): Pick<CloseCalls, "settleWrites" | "confirmUnsaved" | "closingForGood"> {
  return { settleWrites: () => settlePendingWrites(inFlight), confirmUnsaved: confirmUnsavedRows, closingForGood };
}

/**
 * The desktop window asks the page before it closes (and stays open on
 * false); the browser is asked to keep the user on a page that still holds
 * unsaved work.
 */
export function installCloseGuard(inFlight: InFlight): void {
  window.quilloryBeforeClose = () => mayClose(closeGuardCalls(inFlight));
  window.addEventListener("beforeunload", (event) => {
    if (!startLeaving(inFlight)) return;
    event.preventDefault();
    // Older engines show the question only when a return value is set.
    event.returnValue = "";
  });
  // Also where no question was shown (the browser may skip it): what is held goes out as far as it gets.
  window.addEventListener("pagehide", () => void startLeaving(inFlight));
  // A hidden page (another tab, a minimised window) may be discarded without any further event.
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") startLeaving(inFlight);
  });
}
