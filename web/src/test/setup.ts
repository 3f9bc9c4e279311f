import { cleanup, configure } from "@testing-library/react";
import { afterEach } from "vitest";

// A screen's module is transformed on its first visit in a test run, which can
// take seconds on a busy two-core machine; waits end as soon as the screen is
// there, so a generous limit costs nothing when things go well.
configure({ asyncUtilTimeout: 10_000 });

// Tests of pure code run without a page.
if (typeof window !== "undefined") {
  // jsdom lays nothing out; the command list measures itself and scrolls its
  // selection into view.
  Element.prototype.scrollIntoView = () => {};
  // jsdom has neither modal dialogs nor popovers: opening a dialog only marks
  // it open, and a popover is shown by dropping the attribute that hides it.
  // Focus handling is the page's own.
  HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
    this.setAttribute("open", "");
  };
  HTMLDialogElement.prototype.close ??= function (this: HTMLDialogElement) {
    this.removeAttribute("open");
  };
  HTMLElement.prototype.showPopover ??= function (this: HTMLElement) {
    this.removeAttribute("popover");
  };
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };

  afterEach(() => {
    cleanup();
    window.localStorage.clear();
    delete document.documentElement.dataset.ready;
  });
}
