import { useEffect, useRef } from "react";

// Gives the focus to `element` when nothing holds it (it has fallen to the
// page's body: the control that held it went, or was disabled), never taking
// it from where the user put it.
export function focusIfNowhere(element: HTMLElement | null) {
  const at = document.activeElement;
  if (at === null || at === document.body) element?.focus();
}

// A screen that opens with the focus nowhere (the dialog that made what it
// shows, or the list whose card opened it, is gone) gives the focus to the
// element this ref is put on once `shown`, so the keys go on from the screen
// rather than from the top of the page. The element needs tabIndex -1.
export function useLandingFocus<T extends HTMLElement>(shown: boolean) {
  const target = useRef<T>(null);
  useEffect(() => {
    if (shown) focusIfNowhere(target.current);
  }, [shown]);
  return target;
}
