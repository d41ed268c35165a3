import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../shell/kit/button";

interface BulkEditLayoutProps {
  title?: string;
  subtitle?: ReactNode;
  filledCount?: number;
  actionLabel?: string;
  isSaving?: boolean;
  onSave?(): void;
  onBack?(): void;
  backLabel?: string;
  /** Lines shown in the destructive colour above the table. */
  errors?: readonly string[];
  children: ReactNode;
}

/** The frame of a bulk table: a header bar when there is something to show in it, the errors, the grid. */
export function BulkEditLayout({
  title,
  subtitle,
  filledCount = 0,
  actionLabel,
  isSaving = false,
  onSave,
  onBack,
  backLabel,
  errors,
  children,
}: BulkEditLayoutProps) {
  const { t } = useTranslation();
  const showHeader = !!title || !!onBack || !!actionLabel;
  return (
    <div className="flex h-full min-h-0 flex-col" data-slot="bulk-edit-layout">
      {showHeader && (
        <div className="flex items-start justify-between gap-4 border-b px-6 py-4">
          <div className="min-w-0">
            {title && <h1 className="font-heading text-xl font-semibold tracking-tight">{title}</h1>}
            {subtitle && <p className="mt-1 text-sm text-muted-foreground">{subtitle}</p>}
          </div>
          <div className="flex shrink-0 items-center gap-2">
            {filledCount !== 0 && (
              <span className="text-sm text-muted-foreground tabular-nums">
                {t("setup_entered", { count: filledCount })}
              </span>
            )}
            {onBack && (
              <Button variant="outline" onClick={onBack} disabled={isSaving}>
                {backLabel ?? t("bulk_edit_list_view")}
              </Button>
            )}
            {actionLabel && onSave && (
              <Button onClick={onSave} disabled={isSaving}>
                {isSaving ? t("setup_saving") : actionLabel}
              </Button>
            )}
          </div>
        </div>
      )}
      {errors && errors.length > 0 && (
        <div role="alert" className="border-b border-destructive/30 bg-destructive/10 px-4 py-2 text-sm text-destructive">
          {errors.map((line, i) => (
            <p key={i} className="break-words">
              {line}
            </p>
          ))}
        </div>
      )}
      <div className="flex min-h-0 flex-1 flex-col">{children}</div>
    </div>
  );
}
