import { useLayoutEffect, useState, type RefObject } from "react";

// The root font size in px, which the rem lengths of the styles are counted in.
function remPx(): number {
  const size = parseFloat(getComputedStyle(document.documentElement).fontSize);
  return Number.isFinite(size) && size > 0 ? size : 16;
}

// True while the inner width of `ref`'s element is at least `rem` rem plus
// `extraPx` px: for a layout that needs a given room in its own region,
// whatever the window around it does (a sidebar, a panel beside it). Read
// before the first paint, then again whenever the element changes size.
export function useWidthAtLeast(ref: RefObject<HTMLElement | null>, rem: number, extraPx = 0): boolean {
  const [fits, setFits] = useState(false);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const measure = () => setFits(element.clientWidth >= rem * remPx() + extraPx);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref, rem, extraPx]);
  return fits;
}
