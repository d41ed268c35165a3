import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../base/kit/button";
import { cn } from "../base/lib/cn";

interface BulkEditLayoutProps {
  title?: string;
  subtitle?: ReactNode;
  filledCount?: number;
  actionLabel?: string;
  isSaving?: boolean;
  onSave?(): void;
  onBack?(): void;
  backLabel?: string;
  /** Lines shown in the destructive colour above the table; with them, room for one line is kept there. */
  errors?: readonly string[];
  children: ReactNode;
}

/** The count the header keeps room for. */
const COUNT_ROOM = 8888;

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
  // Beside a heading the count hangs below the buttons and takes no room: the
  // subtitle keeps its lines, and the table does not move under the pointer
  // when the first row is filled. Without one, it sits beside the buttons.
  const hangCount = !!title || !!subtitle;
  const count = filledCount !== 0 && (
    <span
      className={cn(
        "text-sm whitespace-nowrap text-muted-foreground tabular-nums",
        hangCount && "absolute top-full right-0 mt-1",
      )}
    >
      {t("setup_entered", { count: filledCount })}
    </span>
  );
  return (
    <div className="flex h-full min-h-0 flex-col" data-slot="bulk-edit-layout">
      {showHeader && (
        <div className="flex items-start justify-between gap-4 border-b px-6 py-4">
          <div className="min-w-0">
            {title && <h1 className="font-heading text-xl font-semibold tracking-tight">{title}</h1>}
            {subtitle && <p className="mt-1 text-sm text-muted-foreground">{subtitle}</p>}
          </div>
          <div className="relative flex shrink-0 flex-col items-end">
            <div className="flex items-center gap-2">
              {!hangCount && count}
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
            {hangCount && (
              <>
                {/* As wide as a four-digit count from the start, so the subtitle's lines never change. */}
                <span aria-hidden className="invisible h-0 overflow-hidden text-sm whitespace-nowrap tabular-nums">
                  {t("setup_entered", { count: COUNT_ROOM })}
                </span>
                {count}
              </>
            )}
          </div>
        </div>
      )}
      {errors && <ErrorStrip lines={errors} />}
      <div className="flex min-h-0 flex-1 flex-col">{children}</div>
    </div>
  );
}

/**
 * The error lines above the table. Room for one line is always kept, so that
 * rows never move under the pointer when a save fails or succeeds; further
 * lines open over the table while the strip is pointed at or focused.
 */
function ErrorStrip({ lines }: { lines: readonly string[] }) {
  const { t } = useTranslation();
  const more = lines.length - 1;
  return (
    <div className="relative z-20 h-[calc(1.75rem+1px)] shrink-0 border-b" data-slot="bulk-edit-errors">
      {lines.length > 0 && (
        <div
          role="alert"
          tabIndex={more > 0 ? 0 : undefined}
          className="group/errors absolute inset-x-0 top-0 max-h-[calc(1.75rem+1px)] overflow-hidden border-b border-destructive/30 bg-background text-sm text-destructive outline-none hover:max-h-64 hover:overflow-y-auto hover:shadow-md focus-visible:max-h-64 focus-visible:overflow-y-auto focus-visible:shadow-md"
        >
          <div className="bg-destructive/10 px-4 py-1 leading-5">
            <div className="flex gap-3">
              <p className="min-w-0 flex-1 truncate group-hover/errors:whitespace-normal group-focus-visible/errors:whitespace-normal">
                {lines[0]}
              </p>
              {more > 0 && (
                // Drawn, not text: the alert reads the lines themselves.
                <span
                  data-more={t("bulk_errors_more", { count: more })}
                  className="shrink-0 text-xs leading-5 font-medium after:content-[attr(data-more)] group-hover/errors:hidden group-focus-visible/errors:hidden"
                />
              )}
            </div>
            {lines.slice(1).map((line, i) => (
              <p key={i} className="break-words">
                {line}
              </p>
            ))}
          </div>
        </div>
      )}
    </div>
  );
}
