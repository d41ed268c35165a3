import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from "./alert-dialog";
import { ErrorLine } from "./form";

interface ConfirmDeleteDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: string;
  onConfirm: () => void;
  children: ReactNode;
  /** Why the last deletion failed; the dialog stays open to show it. */
  error?: string | null;
  /** While the deletion runs, Delete waits. */
  busy?: boolean;
}

/** Always controlled: the parent owns `open` and the item awaiting deletion (see `useConfirmDelete`). */
export function ConfirmDeleteDialog({ open, onOpenChange, title, onConfirm, children, error, busy }: ConfirmDeleteDialogProps) {
  const { t } = useTranslation();
  return (
    <AlertDialog open={open} onOpenChange={onOpenChange}>
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>{title}</AlertDialogTitle>
          {/* A div, so that a body may hold more than one line of text. */}
          <AlertDialogDescription asChild>
            <div>
              {children}
              {error && <ErrorLine className="mt-2">{error}</ErrorLine>}
            </div>
          </AlertDialogDescription>
        </AlertDialogHeader>
        <AlertDialogFooter>
          <AlertDialogCancel>{t("cancel")}</AlertDialogCancel>
          <AlertDialogAction disabled={busy} onClick={() => onConfirm()}>{t("delete")}</AlertDialogAction>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
