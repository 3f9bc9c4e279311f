import { describe, expect, test, vi } from "vitest";
import { createWebkitBridge, type WebkitWindow } from "./webkit-bridge";

// A scripted stand-in for the shell's script message handler.
function shellWindow(reply: (message: { cmd: string; args: unknown }) => unknown) {
  const posted: { cmd: string; args: unknown }[] = [];
  const win: WebkitWindow = {
    webkit: {
      messageHandlers: {
        ipc: {
          postMessage: async (message) => {
            posted.push(message);
            return reply(message);
          },
        },
      },
    },
  };
  return { win, posted, bridge: createWebkitBridge(win) };
}

describe("WebKit bridge: commands", () => {
  test("posts the command with JSON-safe arguments and resolves with the value", async () => {
    const { bridge, posted } = shellWindow(() => ({ ok: true, value: ["a"] }));
    await expect(bridge.invoke("list_connectors", { name: "x", tokenHeader: undefined })).resolves.toEqual(["a"]);
    expect(posted).toEqual([{ cmd: "list_connectors", args: { name: "x" } }]);
  });

  test("a success without a value resolves with null", async () => {
    const { bridge } = shellWindow(() => ({ ok: true }));
    await expect(bridge.invoke("close_matter", { matterId: "m" })).resolves.toBeNull();
  });

  test("a native failure rejects with the message text itself", async () => {
    const { bridge } = shellWindow(() => ({ ok: false, error: "matter not found: m" }));
    const error = await bridge.invoke("get_matter", { matterId: "m" }).catch((e: unknown) => e);
    expect(error).toBe("matter not found: m");
  });

  test.each([undefined, null, "text", {}, { ok: "yes", value: 1 }, { ok: false }, { ok: false, error: 5 }])(
    "a malformed reply %j rejects with an Error",
    async (reply) => {
      const { bridge } = shellWindow(() => reply);
      const error = await bridge.invoke("list_matters", {}).catch((e: unknown) => e);
      expect(error).toBeInstanceOf(Error);
      expect((error as Error).message).toContain("list_matters");
    },
  );

  test("without the shell's handler every call rejects with an Error", async () => {
    const bridge = createWebkitBridge({});
    await expect(bridge.invoke("list_matters", {})).rejects.toThrow("not available");
  });
});

describe("WebKit bridge: events", () => {
  test("events reach their listeners in order, and only theirs", async () => {
    const { win, bridge } = shellWindow(() => ({ ok: true }));
    const seen: string[] = [];
    await bridge.listen("chat-token", (p) => seen.push(`a:${p.token}`));
    await bridge.listen("chat-token", (p) => seen.push(`b:${p.token}`));
    await bridge.listen("chat-failed", (p) => seen.push(`failed:${p.error}`));

    win.__pellarion_emit!("chat-token", { matterId: "m", messageId: "x", token: "He" });
    win.__pellarion_emit!("chat-token", { matterId: "m", messageId: "x", token: "llo" });
    win.__pellarion_emit!("data-ready", "matter");
    expect(seen).toEqual(["a:He", "b:He", "a:llo", "b:llo"]);
  });

  test("a removed listener hears nothing more; the same handler twice is two listeners", async () => {
    const { win, bridge } = shellWindow(() => ({ ok: true }));
    const handler = vi.fn();
    const first = await bridge.listen("draft-section-started", handler);
    await bridge.listen("draft-section-started", handler);
    first();
    first();
    win.__pellarion_emit!("draft-section-started", { draftId: "d", sectionId: "s" });
    expect(handler).toHaveBeenCalledTimes(1);
  });

  test("a listener that throws does not keep the event from the next", async () => {
    const { win, bridge } = shellWindow(() => ({ ok: true }));
    const spy = vi.spyOn(console, "error").mockImplementation(() => {});
    const after = vi.fn();
    await bridge.listen("table-cell-started", () => {
      throw new Error("boom");
    });
    await bridge.listen("table-cell-started", after);
    win.__pellarion_emit!("table-cell-started", { tableId: "t", rowDocumentId: "d", columnId: "c" });
    expect(after).toHaveBeenCalledWith({ tableId: "t", rowDocumentId: "d", columnId: "c" });
    expect(spy).toHaveBeenCalled();
    spy.mockRestore();
  });
});
