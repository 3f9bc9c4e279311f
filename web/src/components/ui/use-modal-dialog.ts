import { useLayoutEffect, useRef, type KeyboardEvent, type RefObject, type SyntheticEvent } from "react";

const focusable = [
  "a[href]",
  "button:not([disabled])",
  "input:not([disabled]):not([type=hidden])",
  "select:not([disabled])",
  "textarea:not([disabled])",
  "[tabindex]",
].join(",");

const fields = "input:not([disabled]):not([type=hidden]), select:not([disabled]), textarea:not([disabled])";

function shown(element: HTMLElement): boolean {
  return typeof element.checkVisibility === "function" ? element.checkVisibility() : true;
}

// The elements that Tab visits inside `root`, in order.
export function tabbables(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(focusable)].filter(
    (element) => element.tabIndex >= 0 && shown(element),
  );
}

// Where focus goes when a dialog opens: the element marked to take it, else
// the first field to fill in, else the first control (for a question, its
// first button, which is the harmless one).
function firstFocus(dialog: HTMLElement): HTMLElement | undefined {
  const marked = dialog.querySelector<HTMLElement>("[autofocus], [data-autofocus]");
  if (marked) return marked;
  const field = [...dialog.querySelectorAll<HTMLElement>(fields)].find(shown);
  return field ?? tabbables(dialog)[0];
}

// Gives focus back to whatever opened the dialog. When that is gone (the row
// whose menu opened it was deleted), the main area takes it, so focus never
// falls to the page.
function returnFocus(opener: HTMLElement | null): void {
  if (opener?.isConnected) {
    opener.focus();
    return;
  }
  document.querySelector<HTMLElement>("main")?.focus();
}

// Shows `dialog` as the window's modal for as long as the calling component
// is mounted: the platform puts it above everything and makes the rest of
// the window inert. Focus moves in when it opens, Tab and Shift+Tab cycle
// inside it, and focus goes back to the opener when it closes. Escape asks
// `onClose`, as the dialog's Cancel does; the dialog never closes by itself.
// Spread the returned handlers on the <dialog> element.
export function useModalDialog(dialog: RefObject<HTMLDialogElement | null>, onClose: () => void) {
  const close = useRef(onClose);
  useLayoutEffect(() => {
    close.current = onClose;
  });

  useLayoutEffect(() => {
    const element = dialog.current;
    if (!element) return;
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    if (!element.open) element.showModal();
    firstFocus(element)?.focus();
    return () => {
      if (element.open) element.close();
      returnFocus(opener);
    };
  }, [dialog]);

  return {
    onKeyDown(event: KeyboardEvent<HTMLDialogElement>) {
      if (event.key === "Escape") {
        event.preventDefault();
        event.stopPropagation();
        close.current();
        return;
      }
      if (event.key !== "Tab") return;
      const stops = tabbables(event.currentTarget);
      if (stops.length === 0) {
        event.preventDefault();
        return;
      }
      const first = stops[0];
      const last = stops[stops.length - 1];
      const at = document.activeElement;
      const outside = !(at instanceof Node) || !stops.includes(at as HTMLElement);
      if (event.shiftKey && (at === first || outside)) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && (at === last || outside)) {
        event.preventDefault();
        first.focus();
      }
    },
    // The platform's own close request (Escape where the key did not reach
    // the page): the caller decides, as for Escape.
    onCancel(event: SyntheticEvent<HTMLDialogElement>) {
      event.preventDefault();
      close.current();
    },
  };
}
