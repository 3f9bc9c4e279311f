import { useVirtualizer } from "@tanstack/react-virtual";
import { useRef, type CSSProperties, type KeyboardEvent, type ReactNode } from "react";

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

// The arrow keys move the focus to the row above or below, as in any list;
// the neighbours are always built, since the overscan covers them. Enter
// opens the row (`onOpen`). Keys pressed on a control inside the row are its
// own.
function onRowKeyDown(event: KeyboardEvent<HTMLDivElement>, onOpen: (() => void) | undefined) {
  if (event.target !== event.currentTarget) return;
  const row = event.currentTarget;
  if (event.key === "Enter" && onOpen) {
    event.preventDefault();
    onOpen();
    return;
  }
  const step = event.key === "ArrowDown" ? 1 : event.key === "ArrowUp" ? -1 : 0;
  if (step === 0) return;
  event.preventDefault();
  const next = Number(row.getAttribute("aria-rowindex")) + step;
  row.parentElement?.querySelector<HTMLElement>(`:scope > [aria-rowindex="${next}"]`)?.focus();
}

// One built row: focusable, highlighted on hover, laid out by `template`.
export function FixedRow({
  index,
  start,
  height,
  template,
  testId,
  className = "",
  onOpen,
  children,
}: {
  index: number;
  start: number;
  height: number;
  template: CSSProperties;
  testId: string;
  className?: string;
  onOpen?: () => void;
  children: ReactNode;
}) {
  return (
    <div
      role="row"
      tabIndex={0}
      aria-rowindex={index + 2}
      data-testid={testId}
      onKeyDown={(event) => onRowKeyDown(event, onOpen)}
      className={`absolute left-0 grid w-full border-t border-line hover:bg-base-200 focus:bg-base-200 ${className}`}
      style={{ ...template, height, transform: `translateY(${start}px)` }}
    >
      {children}
    </div>
  );
}
