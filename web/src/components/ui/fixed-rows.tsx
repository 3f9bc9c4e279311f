import { useVirtualizer } from "@tanstack/react-virtual";
import { useRef, type CSSProperties, type ReactNode } from "react";

// The rows of a long grid, each exactly `rowHeight` px high: only those in
// view of `scroller` and `overscan` beyond each edge are built, each placed
// at its offset inside a body as high as all of them.
export function useFixedRows(count: number, rowHeight: number, overscan = 12) {
  const scroller = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count,
    getScrollElement: () => scroller.current,
    estimateSize: () => rowHeight,
    overscan,
  });
  return { scroller, totalHeight: virtualizer.getTotalSize(), items: virtualizer.getVirtualItems() };
}

// One built row: focusable, highlighted on hover, laid out by `template`.
export function FixedRow({
  index,
  start,
  height,
  template,
  testId,
  className = "",
  children,
}: {
  index: number;
  start: number;
  height: number;
  template: CSSProperties;
  testId: string;
  className?: string;
  children: ReactNode;
}) {
  return (
    <div
      role="row"
      tabIndex={0}
      aria-rowindex={index + 2}
      data-testid={testId}
      className={`absolute left-0 grid w-full border-t border-line hover:bg-base-200 focus:bg-base-200 ${className}`}
      style={{ ...template, height, transform: `translateY(${start}px)` }}
    >
      {children}
    </div>
  );
}
