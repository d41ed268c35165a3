// Runs one PDF export from measuring to the saved files: the caller renders a
// measurer while the phase is `measuring` and the pages of `allPages` into
// `containerRef` while it is `paginated` or `capturing`; this hook does the
// rest and says how far it is in `status`.

import { type RefObject, useCallback, useEffect, useReducer, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useLatest } from "../base/lib/use-latest";
import {
  afterMeasured,
  type CaptureMode,
  type CapturePhase,
  captureReducer,
  IDLE,
  type PaginateChar,
} from "./capture-reducer";
import { joinPath, uniqueFileName } from "./file-names";
import type { RowCuts } from "./row-parts";
import { afterNextPaint, exportFailureText, MAX_PDF_BYTES, writePdf } from "./pdf-writer";

export interface PdfCaptureOptions<P> {
  enabled: boolean;
  mode: CaptureMode;
  charCount: number;
  /** Combined: the PDF's full path; separate: the folder that receives the files. */
  destination: string | null;
  containerRef: RefObject<HTMLElement | null>;
  orientation?: "landscape" | "portrait";
  paginateChar: PaginateChar<P>;
  /** The file name of character `charIndex`, in separate mode. */
  getFileName: (charIndex: number) => string;
}

export function usePdfCapture<P extends { totalPages: number }>(options: PdfCaptureOptions<P>) {
  const { t } = useTranslation();
  // The texts of the language at each moment, without restarting a running capture when it changes.
  const tRef = useLatest(t);
  const [phase, dispatch] = useReducer(captureReducer<P>, IDLE as CapturePhase<P>);
  const [status, setStatus] = useState<string | null>(null);
  const latest = useLatest(options);
  const phaseRef = useLatest(phase);
  const accumulated = useRef<P[][]>([]);
  // The names this export has written, so that no file replaces another.
  const usedNames = useRef(new Set<string>());
  const filesWritten = useRef(0);

  const fail = useCallback((error: unknown) => {
    const t = tRef.current;
    console.error("[usePdfCapture] PDF export failed:", error);
    const text = exportFailureText(error, t);
    setStatus(t("bulk_export_pdf_failed", { error: text }));
    dispatch({ type: "ERROR", message: text });
  }, [tRef]);

  useEffect(() => {
    if (!options.enabled || phase.tag !== "idle") return;
    accumulated.current = [];
    usedNames.current = new Set();
    filesWritten.current = 0;
    dispatch({ type: "START" });
  }, [options.enabled, phase.tag]);

  const onMeasured = useCallback(
    (heights: number[], cuts: RowCuts) => {
      const current = phaseRef.current;
      if (current.tag !== "measuring") return;
      const { mode, charCount, paginateChar } = latest.current;
      try {
        const step = afterMeasured(mode, current.charIndex, charCount, heights, accumulated.current, paginateChar, cuts);
        accumulated.current = step.accumulated;
        dispatch(step.action);
      } catch (error) {
        fail(error);
      }
    },
    [fail, latest, phaseRef],
  );

  // The caller renders the pages with this render; they are on screen (off to
  // the left) one frame later.
  useEffect(() => {
    if (phase.tag !== "paginated") return;
    const frame = requestAnimationFrame(() => dispatch({ type: "PAINTED" }));
    return () => cancelAnimationFrame(frame);
  }, [phase]);

  useEffect(() => {
    if (phase.tag !== "capturing") return;
    const { mode, charCount, destination, containerRef, orientation, getFileName } = latest.current;
    const container = containerRef.current;
    if (!container || !destination) return;
    const { charIndex, allPages } = phase;
    let alive = true;
    const separate = mode === "separate";

    const t = tRef.current;
    void (async () => {
      try {
        setStatus(t("bulk_export_pdf_generating", separate ? { current: charIndex + 1, total: charCount } : { current: 1, total: 1 }));
        await afterNextPaint();
        if (!alive) return;
        const hasPages = allPages.some((list) => list.length > 0);
        if (hasPages) {
          const path = separate ? joinPath(destination, uniqueFileName(getFileName(charIndex), usedNames.current)) : destination;
          const written = await writePdf(container, path, { orientation, shouldStop: () => !alive, maxBytes: MAX_PDF_BYTES });
          if (!alive) return;
          if (written) filesWritten.current++;
        }
        if (separate && charIndex < charCount - 1) {
          accumulated.current = [];
          dispatch({ type: "ADVANCE", charIndex: charIndex + 1 });
          return;
        }
        setStatus(t(filesWritten.current > 0 ? "bulk_export_pdf_done" : "bulk_export_pdf_nothing"));
        dispatch({ type: "FINISH" });
      } catch (error) {
        if (alive) fail(error);
      }
    })();
    return () => {
      alive = false;
    };
  }, [phase, fail, latest, tRef]);

  return { phase, status, onMeasured };
}
