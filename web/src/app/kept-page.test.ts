import { describe, expect, test } from "vitest";
import { releaseWhileKept } from "./kept-page";

function page() {
  const win = new EventTarget() as Window;
  const events: string[] = [];
  releaseWhileKept(
    win,
    () => {
      events.push("mount");
      return () => events.push("unmount");
    },
    () => events.push("forget"),
  );
  const transition = (type: "pagehide" | "pageshow", persisted: boolean) =>
    win.dispatchEvent(Object.assign(new Event(type), { persisted }));
  return { events, transition };
}

describe("a page kept for going back", () => {
  test("holds nothing while kept and is built afresh when shown again", () => {
    const { events, transition } = page();
    transition("pagehide", true);
    transition("pagehide", true);
    expect(events).toEqual(["mount", "unmount", "forget"]);
    transition("pageshow", true);
    transition("pageshow", true);
    expect(events).toEqual(["mount", "unmount", "forget", "mount"]);
  });

  test("a page being closed, or shown for the first time, is left as it is", () => {
    const { events, transition } = page();
    transition("pageshow", false);
    transition("pagehide", false);
    expect(events).toEqual(["mount"]);
  });
});
