import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { errorMessage } from "../api/errors";

interface ConfirmDeleteOptions<T> {
  /** Deletes the item; a rejection keeps the dialog open with the reason. */
  remove(item: T): Promise<unknown>;
}

/**
 * The state of a delete question: which item it asks about, whether the
 * deletion runs, and why the last one failed. Spread `dialog` into
 * `ConfirmDeleteDialog` and word its body from `shown`, the item last asked
 * about, which stays while the dialog fades out. The dialog closes when the
 * deletion succeeded or the user cancels; a failed deletion leaves it open
 * with its reason, and a click on Delete cannot close it while the deletion
 * runs.
 */
export function useConfirmDelete<T>({ remove }: ConfirmDeleteOptions<T>) {
  const { t } = useTranslation();
  const [target, setTarget] = useState<T | null>(null);
  const [shown, setShown] = useState<T | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  // Set in the click itself: the dialog's own close request follows in the same handler.
  const running = useRef(false);

  const ask = (item: T) => {
    setError(null);
    setTarget(item);
    setShown(item);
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
      setError(t("setup_save_failed", { error: errorMessage(failure) }));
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
    shown,
    ask,
    dialog: { open: target !== null, onOpenChange, onConfirm: () => void confirm(), error, busy },
  };
}
