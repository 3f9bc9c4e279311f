import { useEffect, useRef } from "react";

// A screen that opens with the focus nowhere (the dialog that made what it
// shows, or the list whose card opened it, is gone) gives the focus to the
// element this ref is put on once `shown`, so the keys go on from the screen
// rather than from the top of the page. The element needs tabIndex -1.
export function useLandingFocus<T extends HTMLElement>(shown: boolean) {
  const target = useRef<T>(null);
  useEffect(() => {
    const at = document.activeElement;
    if (shown && (at === null || at === document.body)) target.current?.focus();
  }, [shown]);
  return target;
}
