// The long lists of the costume and continuity screens: a character can be in
// a thousand scenes, so only the rows in view (and a margin) are drawn. The row
// holding the focus stays drawn while it is scrolled away, so typing in it
// goes on and its text is not cut off mid-edit.

import { defaultRangeExtractor, type Range } from "@tanstack/react-virtual";
import { type ReactNode, type RefObject, useCallback, useLayoutEffect, useRef, useState } from "react";
import { useRowVirtualizer } from "../base/lib/use-row-virtualizer";

export interface ListItem {
  key: string;
  /** A first guess of the height, before the row has been drawn and measured. */
  estimate: number;
  render(): ReactNode;
}

interface VirtualRowsProps {
  items: readonly ListItem[];
  /** The element that scrolls the list. */
  scrollRef: RefObject<HTMLElement | null>;
}

export function VirtualRows({ items, scrollRef }: VirtualRowsProps) {
  const list = useRef<HTMLDivElement>(null);
  const focused = useRef<number | null>(null);
  const [scrollMargin, setScrollMargin] = useState(0);

  // The list may start below other content of the scrolling element (a sticky header).
  useLayoutEffect(() => {
    if (list.current) setScrollMargin(list.current.offsetTop);
  }, []);

  const rangeExtractor = useCallback((range: Range) => {
    const indexes = defaultRangeExtractor(range);
    const keep = focused.current;
    if (keep === null || keep >= range.count || indexes.includes(keep)) return indexes;
    return [...indexes, keep].sort((a, b) => a - b);
  }, []);

  const virtualizer = useRowVirtualizer({
    count: items.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: (index) => items[index].estimate,
    getItemKey: (index) => items[index].key,
    overscan: 4,
    // The first pass already draws a window's worth of rows, before the list has been measured.
    initialRect: { width: 0, height: window.innerHeight },
    scrollMargin,
    rangeExtractor,
  });

  return (
    <div ref={list} style={{ height: virtualizer.getTotalSize(), position: "relative" }}>
      {virtualizer.getVirtualItems().map((item) => (
        <div
          key={item.key}
          data-index={item.index}
          ref={virtualizer.measureElement}
          onFocus={() => {
            focused.current = item.index;
          }}
          onBlur={() => {
            if (focused.current === item.index) focused.current = null;
          }}
          style={{ position: "absolute", top: 0, left: 0, width: "100%", transform: `translateY(${item.start - scrollMargin}px)` }}
        >
          {items[item.index].render()}
        </div>
      ))}
    </div>
  );
}
