// @vitest-environment node
import { describe, expect, test, vi } from "vitest";
import { createWebkitBridge, type ShellApi } from "./webkit-bridge";

// A scripted stand-in for the object the native shell places in the page.
function shellWindow(answer: (cmd: string, args: Record<string, unknown>) => Promise<unknown>) {
  const handlers: ((event: { payload: unknown }) => void)[] = [];
  const removed = vi.fn();
  const api: ShellApi = {
    invoke: vi.fn(answer),
    listen: async (_event, handler) => {
      handlers.push(handler);
      return removed;
    },
  };
  const send = (payload: unknown) => handlers.forEach((h) => h({ payload }));
  return { api, send, removed, bridge: createWebkitBridge({ __PELLARION__: api }) };
}

describe("WebKit bridge", () => {
  test("a command goes to the shell unchanged and its value comes back", async () => {
    const { api, bridge } = shellWindow(async () => ["a"]);
    await expect(bridge.invoke("list_connectors", { name: "x" })).resolves.toEqual(["a"]);
    expect(api.invoke).toHaveBeenCalledWith("list_connectors", { name: "x" }, undefined);
  });

  test("a listing's first elements reach the caller that asked for them", async () => {
    const { api, bridge } = shellWindow(async () => null);
    vi.mocked(api.invoke).mockImplementation(async (_cmd, _args, onPart) => {
      onPart?.(["a"]);
      onPart?.(["a", "b"]);
      return ["a", "b", "c"];
    });
    const seen: unknown[][] = [];
    const listing = bridge.invoke("list_documents", { matterId: "m" }, (soFar) => seen.push(soFar));
    await expect(listing).resolves.toEqual(["a", "b", "c"]);
    expect(seen).toEqual([["a"], ["a", "b"]]);
  });

  test("a native failure reaches the caller as the message text itself", async () => {
    const { bridge } = shellWindow(() => Promise.reject("matter not found: m"));
    await expect(bridge.invoke("get_matter", { matterId: "m" })).rejects.toBe("matter not found: m");
  });

  test("without the shell's object every call fails with an Error, not a hang", async () => {
    const bridge = createWebkitBridge({});
    await expect(bridge.invoke("list_matters", {})).rejects.toThrow("not available");
    await expect(bridge.listen("chat-token", () => {})).rejects.toThrow("not available");
  });

  test("listeners receive the payload of each event, and removal goes back to the shell", async () => {
    const { send, removed, bridge } = shellWindow(async () => null);
    const tokens: string[] = [];
    const remove = await bridge.listen("chat-token", (p) => tokens.push(p.token));
    send({ matterId: "m", messageId: "x", token: "He" });
    send({ matterId: "m", messageId: "x", token: "llo" });
    expect(tokens).toEqual(["He", "llo"]);
    remove();
    expect(removed).toHaveBeenCalledTimes(1);
  });
});
