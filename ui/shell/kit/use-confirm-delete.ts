import { useRef, useState } from "react";

interface ConfirmDeleteOptions<T> {
  /** Deletes the item; a rejection keeps the dialog open with the reason. */
  remove(item: T): Promise<unknown>;
  /** The reason shown in the dialog when the deletion failed. */
  failureText(error: unknown): string;
}

/**
 * The state of a delete question: which item it asks about, whether the
 * deletion runs, and why the last one failed. Spread `dialog` into
 * `ConfirmDeleteDialog`. The dialog closes when the deletion succeeded or the
 * user cancels; a failed deletion leaves it open with its reason, and a click
 * on Delete cannot close it while the deletion runs.
 */
export function useConfirmDelete<T>({ remove, failureText }: ConfirmDeleteOptions<T>) {
  const [target, setTarget] = useState<T | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  // Set in the click itself: the dialog's own close request follows in the same handler.
  const running = useRef(false);

  const ask = (item: T) => {
    setError(null);
    setTarget(item);
  };

  const confirm = async () => {
    if (target === null || running.current) return;
    running.current = true;
    setBusy(true);
    setError(null);
    try {
      await remove(target);
      setTarget(null);
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  const onOpenChange = (open: boolean) => {
    if (open || running.current) return;
    setTarget(null);
    setError(null);
  };

  return {
    target,
    ask,
    dialog: { open: target !== null, onOpenChange, onConfirm: () => void confirm(), error, busy },
  };
}
