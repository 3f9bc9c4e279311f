import { useVirtualizer } from "@tanstack/react-virtual";
import { useLayoutEffect, useRef, useState } from "react";

// The rows of a long list that scrolls with the page's main area rather than
// in a box of its own: only the rows near the view (and `overscan` beyond
// each edge) are built, and the room of the others is kept as `before` and
// `after` pixels of space around them. Each built row measures itself: give
// it `measure` as its ref and its index as data-index, so rows whose text
// wraps still line up.
export function useMainScrollRows<T extends HTMLElement>(count: number, estimate: number, gap = 0, overscan = 8) {
  const list = useRef<T>(null);
  const [margin, setMargin] = useState(0);
  const virtualizer = useVirtualizer({
    count,
    getScrollElement: () => list.current?.closest("main") ?? null,
    estimateSize: () => estimate,
    overscan,
    gap,
    scrollMargin: margin,
  });
  // Where the list starts in the scrolled content moves with whatever is
  // above it (a banner, a list before it), so it is read after each render.
  useLayoutEffect(() => {
    const main = list.current?.closest("main");
    if (!list.current || !main) return;
    const offset = list.current.getBoundingClientRect().top - main.getBoundingClientRect().top + main.scrollTop;
    if (Math.abs(offset - margin) >= 1) setMargin(offset);
  });
  const items = virtualizer.getVirtualItems();
  const first = items.at(0);
  const last = items.at(-1);
  const total = virtualizer.getTotalSize();
  return {
    list,
    items,
    before: first ? first.start - margin : 0,
    after: last ? Math.max(total - (last.end - margin), 0) : 0,
    measure: virtualizer.measureElement,
  };
}
