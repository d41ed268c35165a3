// A long list that renders only the lines near the visible part of its
// scrolling container, each measured once it is on the page (lines differ in
// height). A production has thousands of scenes; the page keeps a few dozen.

import { defaultRangeExtractor, type Range, type Virtualizer } from "@tanstack/react-virtual";
import { type Key, type ReactNode, type RefObject, useCallback } from "react";
import { useRowVirtualizer } from "../base/lib/use-row-virtualizer";

export type RowVirtualizer = Virtualizer<HTMLElement, Element>;

interface VirtualRowsOptions {
  count: number;
  scrollRef: RefObject<HTMLElement | null>;
  estimateSize: number;
  getItemKey(index: number): Key;
  /** A line that stays rendered when scrolled away (an open form keeps what is typed). */
  keepIndex?: number;
}

export function useVirtualRows({ count, scrollRef, estimateSize, getItemKey, keepIndex = -1 }: VirtualRowsOptions) {
  const rangeExtractor = useCallback(
    (range: Range) => {
      const indexes = defaultRangeExtractor(range);
      if (keepIndex < 0 || keepIndex >= count || indexes.includes(keepIndex)) return indexes;
      return [...indexes, keepIndex].sort((a, b) => a - b);
    },
    [keepIndex, count],
  );
  return useRowVirtualizer<HTMLElement, Element>({
    count,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => estimateSize,
    // Lines for a window's height in the first render, before the container is measured.
    initialRect: { width: 0, height: typeof window === "undefined" ? 0 : window.innerHeight },
    getItemKey,
    overscan: 10,
    rangeExtractor,
  });
}

export function VirtualRows({
  virtualizer,
  renderRow,
  className,
}: {
  virtualizer: RowVirtualizer;
  renderRow(index: number): ReactNode;
  className?: string;
}) {
  return (
    <div className={className} style={{ height: virtualizer.getTotalSize(), position: "relative" }}>
      {virtualizer.getVirtualItems().map((item) => (
        <div
          key={item.key}
          data-index={item.index}
          ref={virtualizer.measureElement}
          style={{ position: "absolute", top: 0, left: 0, width: "100%", transform: `translateY(${item.start}px)` }}
        >
          {renderRow(item.index)}
        </div>
      ))}
    </div>
  );
}
