// What every PDF export shows and where it draws its pages: the pages go into
// a container off to the left of the window, directly in the body, so that a
// capture copies nothing of the interface around them; the status covers the
// window until the export closes.

import { type ReactNode, type RefObject, useEffect } from "react";
import { createPortal } from "react-dom";
import type { CapturePhase } from "./capture-reducer";
import { ExportStatusOverlay } from "./export-status";

export const ERROR_CLOSE_MS = 4000;

export function PageContainer({ containerRef, children }: { containerRef: RefObject<HTMLDivElement | null>; children: ReactNode }) {
  return createPortal(
    <div
      ref={containerRef}
      aria-hidden
      data-pdf-container=""
      style={{ position: "absolute", left: -9999, top: 0, pointerEvents: "none" }}
    >
      {children}
    </div>,
    document.body,
  );
}

export function ExportFrame({ status, children }: { status: string | null; children?: ReactNode }) {
  return (
    <>
      {children}
      <ExportStatusOverlay status={status} />
    </>
  );
}

/** Calls `onDone` `doneMs` after the export finished, or 4 s after it failed (the error stays readable that long). */
export function useCloseWhenOver(phase: CapturePhase<unknown>, doneMs: number, onDone: () => void) {
  useEffect(() => {
    if (phase.tag !== "done" && phase.tag !== "error") return;
    const timer = setTimeout(onDone, phase.tag === "done" ? doneMs : ERROR_CLOSE_MS);
    return () => clearTimeout(timer);
  }, [phase.tag, doneMs, onDone]);
}
