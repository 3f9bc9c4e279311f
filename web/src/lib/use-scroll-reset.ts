import { useRouterState } from "@tanstack/react-router";
import { useLayoutEffect, type RefObject } from "react";

// Puts a scrolling area back at its top whenever the path changes, so a new
// screen never opens where the last one was left. For the main area and for
// any layout that keeps a scrolling area of its own across its screens.
export function useScrollReset(area: RefObject<HTMLElement | null>): void {
  const pathname = useRouterState({ select: (state) => state.location.pathname });
  useLayoutEffect(() => {
    if (area.current) area.current.scrollTop = 0;
  }, [area, pathname]);
}
