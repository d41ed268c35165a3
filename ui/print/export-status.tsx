// The progress of an export, over the whole window: the interface stays
// visible beneath but cannot be used while pages are drawn and saved.

export function ExportStatusOverlay({ status }: { status: string | null }) {
  if (status === null) return null;
  return (
    <div
      data-testid="export-status"
      role="status"
      aria-live="polite"
      className="fixed inset-0 z-[60] flex items-center justify-center bg-background/60"
    >
      <div className="rounded-lg border bg-background px-5 py-3 text-sm shadow-lg">{status}</div>
    </div>
  );
}
