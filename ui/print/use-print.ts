import { useCallback, useEffect, useState } from "react";
import { useStableCallback } from "../base/lib/use-latest";
import { type Orientation, printDocument, type PrintJobOptions } from "./print-job";

/** A function that prints the document as it stands, with these options. */
export function usePrint(options: PrintJobOptions): () => void {
  return useStableCallback(() => {
    printDocument({ forceLightMode: true, ...options });
  });
}

/**
 * The layout being printed (or null) and the way to print one: the caller
 * renders the layout that `activeLayout` names; two frames later the print
 * dialog opens, and when the job ends the layout goes again.
 */
export function usePrintLayout<L extends string>({ title, orientation }: { title?: string; orientation?: Orientation }) {
  const [activeLayout, setActiveLayout] = useState<L | null>(null);
  const print = usePrint({ title, orientation, forceLightMode: true, onAfterPrint: () => setActiveLayout(null) });

  useEffect(() => {
    if (activeLayout === null) return;
    let second = 0;
    const first = requestAnimationFrame(() => {
      second = requestAnimationFrame(print);
    });
    return () => {
      cancelAnimationFrame(first);
      cancelAnimationFrame(second);
    };
  }, [activeLayout, print]);

  const startPrint = useCallback((layout: L) => setActiveLayout(layout), []);
  return { activeLayout, startPrint };
}
