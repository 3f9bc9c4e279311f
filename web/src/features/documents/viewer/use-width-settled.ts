import { useEffect, useRef, useState, type RefObject } from "react";
import { LAYOUT_DELAY_MS } from "./layout";

// The inner width of `ref`'s element, updated once its size has stayed the
// same for the layout delay; `onAnySize` hears every size change at once.
export function useWidthSettled(ref: RefObject<HTMLElement | null>, onAnySize?: () => void): number {
  const [width, setWidth] = useState(0);
  const heard = useRef(onAnySize);
  heard.current = onAnySize;
  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    setWidth(element.clientWidth);
    let timer: ReturnType<typeof setTimeout> | undefined;
    const observer = new ResizeObserver(() => {
      heard.current?.();
      clearTimeout(timer);
      timer = setTimeout(() => setWidth(element.clientWidth), LAYOUT_DELAY_MS);
    });
    observer.observe(element);
    return () => {
      clearTimeout(timer);
      observer.disconnect();
    };
  }, [ref]);
  return width;
}
