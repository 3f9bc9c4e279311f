import { afterAll, beforeAll } from "vitest";

// jsdom lays nothing out, so a virtualised list would build no row: for the
// tests of the calling file every element gets a height of 600 pixels to show
// rows in, and each row (an element with data-index) one of 40, so that rows
// are drawn and measured as in a window.
export function layOutRows() {
  const sizes = ["clientHeight", "offsetHeight"].map(
    (name) => [name, Object.getOwnPropertyDescriptor(HTMLElement.prototype, name)] as const,
  );
  beforeAll(() => {
    Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => 600 });
    Object.defineProperty(HTMLElement.prototype, "offsetHeight", {
      configurable: true,
      get(this: HTMLElement) {
        return this.hasAttribute("data-index") ? 40 : 0;
      },
    });
  });
  afterAll(() => {
    for (const [name, descriptor] of sizes) {
      if (descriptor) Object.defineProperty(HTMLElement.prototype, name, descriptor);
      else delete (HTMLElement.prototype as unknown as Record<string, unknown>)[name];
    }
  });
}
