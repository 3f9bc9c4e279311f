import { act, renderHook } from "@testing-library/react";
import { describe, expect, test, vi } from "vitest";
import { FakeBridge } from "../../test/fake-bridge";
import { setBridge } from "./bridge";
import type { EventPayloads } from "./events";
import { subscribe } from "./subscribe";
import { useWebviewEvents } from "./use-webview-events";

const started = { tableId: "t1", rowDocumentId: "d", columnId: "c" };
const flush = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

describe("event subscriptions", () => {
  test("registers one listener after another and removes them all", async () => {
    const bridge = new FakeBridge();
    const order: string[] = [];
    const listen: FakeBridge["listen"] = (event, handler) => {
      order.push(`start ${event}`);
      return bridge.listen(event, handler).then((remove) => {
        order.push(`done ${event}`);
        return remove;
      });
    };
    const unsubscribe = subscribe(listen, [
      ["table-cell-started", () => {}],
      ["table-cell-done", () => {}],
      ["table-cell-failed", () => {}],
    ]);
    await flush();
    expect(order).toEqual([
      "start table-cell-started",
      "done table-cell-started",
      "start table-cell-done",
      "done table-cell-done",
      "start table-cell-failed",
      "done table-cell-failed",
    ]);
    unsubscribe();
    expect(
      ["table-cell-started", "table-cell-done", "table-cell-failed"].map((e) => bridge.listenerCount(e as never)),
    ).toEqual([0, 0, 0]);
  });

  test("a screen that goes before its listeners are registered leaves none behind", async () => {
    const bridge = new FakeBridge();
    const release = bridge.holdListens();
    const unsubscribe = subscribe(bridge.listen.bind(bridge), [
      ["chat-token", () => {}],
      ["chat-completed", () => {}],
      ["chat-failed", () => {}],
    ]);
    unsubscribe();
    release();
    await flush();
    expect(
      bridge.listenerCount("chat-token") + bridge.listenerCount("chat-completed") + bridge.listenerCount("chat-failed"),
    ).toBe(0);
  });

  test("the hook follows its subject and always calls the latest handler", async () => {
    const bridge = new FakeBridge();
    setBridge(bridge);
    const first = vi.fn();
    const second = vi.fn();
    const { rerender, unmount } = renderHook(
      ({ tableId, handler }) =>
        useWebviewEvents(tableId, [
          ["table-cell-started", (p: EventPayloads["table-cell-started"]) => p.tableId === tableId && handler(p)],
        ]),
      { initialProps: { tableId: "t1", handler: first } },
    );
    await flush();
    bridge.emit("table-cell-started", started);
    rerender({ tableId: "t1", handler: second });
    bridge.emit("table-cell-started", started);
    expect(first).toHaveBeenCalledTimes(1);
    expect(second).toHaveBeenCalledTimes(1);

    rerender({ tableId: "t2", handler: second });
    await flush();
    expect(bridge.listenerCount("table-cell-started")).toBe(1);
    bridge.emit("table-cell-started", started);
    expect(second).toHaveBeenCalledTimes(1);

    unmount();
    expect(bridge.listenerCount("table-cell-started")).toBe(0);
  });
});
