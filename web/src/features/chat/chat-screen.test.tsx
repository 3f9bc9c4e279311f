import { act, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import type { ChatMessage, Document } from "../../lib/ipc";
import { FakeBridge } from "../../test/fake-bridge";
import { renderApp } from "../../test/render-app";
import { chatNative, citationOf, messageOf, textDocument } from "./chat-test-support";
import { scopeCount, toggledScope, unselectableReason } from "./scope";

// jsdom lays nothing out; the thread draws the rows that fit its height.
const clientHeight = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "clientHeight");
beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => 800 });
});
afterAll(() => {
  if (clientHeight) Object.defineProperty(HTMLElement.prototype, "clientHeight", clientHeight);
});

const open = (bridge: FakeBridge) => renderApp("/matters/m1/chat", bridge);
const composer = () => screen.getByPlaceholderText("Ask about this matter's record…");
const sendButton = () => screen.getByRole("button", { name: "Send message" });
const bubbles = () => screen.queryAllByTestId("chat-message").map((m) => [m.dataset.role, m.textContent]);

const answer = messageOf("a1", "assistant", "Notice is **48 hours** [1]. Rent may not be withheld [2].", [
  citationOf(1, "verified", "d1", "forty-eight hours' written notice"),
  citationOf(2, "not-found", "d1", "withhold rent"),
  citationOf(3, "verified-from-ocr"),
]);

describe("chat screen", () => {
  test.each([
    ["loading", () => new Promise(() => {}), "Loading thread…"],
    ["error", () => Promise.reject("the read model is busy"), "Could not load this thread: the read model is busy"],
    ["empty", [], "No messages yet. Ask a question to start the thread."],
  ])("shows its %s state", async (_state, thread, text) => {
    open(chatNative(new FakeBridge(), { thread }));
    await screen.findByText(text);
    screen.getByRole("heading", { name: "Chat" });
  });

  test("a reply streams in, then comes back with its checked citations", async () => {
    const stored: ChatMessage[] = [];
    const bridge = chatNative(new FakeBridge(), { thread: () => structuredClone(stored) });
    bridge.answer("send_chat_message", () => "a1");
    const { router } = open(bridge);
    await screen.findByText("No messages yet. Ask a question to start the thread.");

    await userEvent.type(composer(), "When may the landlord enter?{Enter}");
    expect(bridge.callsOf("send_chat_message")).toEqual([{ matterId: "m1", content: "When may the landlord enter?" }]);
    await screen.findByRole("status", { name: "Waiting for a reply" });
    expect(bubbles()).toEqual([["user", "When may the landlord enter?"]]);
    expect(composer()).toHaveProperty("disabled", true);
    expect(composer()).toHaveProperty("value", "");

    act(() => {
      bridge.emit("chat-token", { matterId: "m1", messageId: "a1", token: "Notice is " });
      bridge.emit("chat-token", { matterId: "m1", messageId: "other", token: "NOT THIS" });
      bridge.emit("chat-token", { matterId: "m2", messageId: "a1", token: "NOR THIS" });
      bridge.emit("chat-token", { matterId: "m1", messageId: "a1", token: "**48 hours**" });
    });
    await waitFor(() => expect(bubbles()[1]).toEqual(["assistant", "Notice is 48 hours"]));
    expect(screen.queryByRole("status", { name: "Waiting for a reply" })).toBeNull();
    expect(screen.queryByTestId("citation-chips")).toBeNull();

    stored.push(messageOf("u1", "user", "When may the landlord enter?"), answer);
    act(() =>
      bridge.emit("chat-completed", {
        matterId: "m1",
        message: { ...answer, content: `${answer.content}\n\n<<<CITATIONS>>>\n…`, citations: [] },
      }),
    );
    const chips = [
      ...(await screen.findByTestId("citation-chips")).querySelectorAll<HTMLElement>("[data-verification]"),
    ];
    expect(chips.map((chip) => [chip.textContent, chip.dataset.verification, chip.getAttribute("aria-label")])).toEqual(
      [
        ["[1]", "verified", "Source [1] — verified against the document"],
        ["[2]", "not-found", "Source [2] — NOT FOUND in the document cited. This quote could not be verified."],
        ["[3]", "verified-from-ocr", "Source [3] — verified against text read from a scan, not the file's own text"],
      ],
    );
    expect(bubbles()).toHaveLength(2);
    expect(composer()).toHaveProperty("disabled", false);

    expect(chips.map((chip) => chip.tagName)).toEqual(["BUTTON", "BUTTON", "SPAN"]); // [3] cites no document
    await userEvent.click(chips[2]);
    expect(router.state.location.pathname).toBe("/matters/m1/chat");
    await userEvent.click(chips[0]);
    await waitFor(() => expect(router.state.location.pathname).toBe("/matters/m1/documents/d1"));
    expect(router.state.location.search).toEqual({ quote: "forty-eight hours' written notice" });
  });

  test("a reply that ends before the send answers still ends the turn", async () => {
    const stored: ChatMessage[] = [];
    const bridge = chatNative(new FakeBridge(), { thread: () => structuredClone(stored) });
    bridge.answer("send_chat_message", () => {
      const reply = messageOf("a1", "assistant", "All done.");
      stored.push(messageOf("u1", "user", "Quick one"), reply);
      bridge.emit("chat-token", { matterId: "m1", messageId: "a1", token: "lost" });
      bridge.emit("chat-completed", { matterId: "m1", message: reply });
      return "a1";
    });
    open(bridge);
    await screen.findByText("No messages yet. Ask a question to start the thread.");
    await userEvent.type(composer(), "Quick one{Enter}");
    await screen.findByText("All done.");
    await waitFor(() => expect(composer()).toHaveProperty("disabled", false));
    expect(screen.queryByRole("status", { name: "Waiting for a reply" })).toBeNull();
  });

  test.each([
    [
      "an unreachable provider",
      "Failed to connect to 127.0.0.1 port 9 after 0 ms: Could not connect to server",
      "Pellarion could not reach the AI provider. Check this computer's internet connection, then ask again.",
    ],
    [
      "a busy provider",
      "Anthropic API error: Overloaded",
      "The AI provider is busy or has had too many requests. Wait a minute, then ask again.",
    ],
    [
      "no error text",
      "",
      "The AI provider could not finish the answer. Ask again; if it keeps failing, check Settings → Model access.",
    ],
  ])("a failed reply is kept with what to do about %s, and toasts the native text", async (_case, error, advice) => {
    const stored: ChatMessage[] = [];
    const bridge = chatNative(new FakeBridge(), { thread: () => structuredClone(stored) });
    bridge.answer("send_chat_message", "a1");
    open(bridge);
    await screen.findByText("No messages yet. Ask a question to start the thread.");
    await userEvent.type(composer(), "Will it fail?{Enter}");
    await screen.findByRole("status", { name: "Waiting for a reply" });
    const failed: ChatMessage = { ...messageOf("a1", "assistant", "Half an ans"), status: "failed", error };
    stored.push(messageOf("u1", "user", "Will it fail?"), failed);
    act(() => bridge.emit("chat-failed", { matterId: "m1", message: failed, error }));
    await screen.findByText("Half an ans");
    const failure = await screen.findByTestId("chat-failure");
    expect(failure.textContent).toContain("This answer stopped before it was finished.");
    expect(failure.textContent).toContain(advice);
    expect(failure.querySelector("details")?.textContent ?? "").toBe(error ? `Details${error}` : "");
    // The toast is the error toast of every failure: the text unchanged, or
    // the generic sentence when there is none; the advice stays in the turn.
    const toast = await screen.findByText(error || "Something went wrong", { selector: "[data-sonner-toast] *" });
    expect(toast.closest("[data-sonner-toast]")?.getAttribute("data-type")).toBe("error");
    expect(screen.getAllByText(advice)).toHaveLength(1);
    expect(composer()).toHaveProperty("disabled", false);
  });

  test("a refused send takes its turn back and keeps the text", async () => {
    const bridge = chatNative(new FakeBridge(), { thread: [messageOf("u0", "user", "Earlier")] });
    bridge.fail(
      "send_chat_message",
      "No model is set for answering questions in chat. Open Settings → Model access and route this job to a provider and model.",
    );
    open(bridge);
    await screen.findByText("Earlier");
    await userEvent.type(composer(), "Anything?");
    await userEvent.click(sendButton());
    await screen.findByText(/^No model is set for answering questions in chat/);
    await waitFor(() => expect(bubbles()).toEqual([["user", "Earlier"]]));
    expect(composer()).toHaveProperty("value", "Anything?");
    expect(composer()).toHaveProperty("disabled", false);
  });

  test("a blank message is never sent and Shift+Enter starts a line", async () => {
    const bridge = chatNative(new FakeBridge(), { thread: [] });
    bridge.answer("send_chat_message", "a1");
    open(bridge);
    await screen.findByText("No messages yet. Ask a question to start the thread.");
    await userEvent.type(composer(), "   {Enter}");
    await userEvent.click(sendButton());
    await userEvent.clear(composer());
    await userEvent.type(composer(), "one{Shift>}{Enter}{/Shift}two");
    expect(composer()).toHaveProperty("value", "one\ntwo");
    expect(bridge.callsOf("send_chat_message")).toEqual([]);
  });

  test("answers render Markdown but never HTML or unsafe links", async () => {
    const text =
      "Plain <script>alert(1)</script> and <img src=x onerror=alert(1)>\n\n[bad](javascript:alert(1)) [ok](https://example.com) ~~gone~~";
    open(chatNative(new FakeBridge(), { thread: [messageOf("a1", "assistant", text)] }));
    const bubble = await screen.findByTestId("chat-message");
    expect(bubble.querySelector("script, img")).toBeNull();
    expect(bubble.textContent).toContain("<script>alert(1)</script>");
    expect(within(bubble).getByText("bad").getAttribute("href")).toBe("");
    expect(within(bubble).getByText("ok").getAttribute("href")).toBe("https://example.com");
    expect(bubble.querySelector("del")?.textContent).toBe("gone");
  });

  test("the scope picker lists what the model may read and changes it", async () => {
    const scan = {
      ...textDocument("d2", "Scan"),
      extraction: { ...textDocument("d2", "Scan").extraction!, outcome: { type: "noTextLayer" as const } },
    };
    const unread = { ...textDocument("d3", "Unread"), extraction: undefined };
    const read = {
      ...textDocument("d5", "Read scan"),
      extraction: {
        ...textDocument("d5", "Read scan").extraction!,
        outcome: { type: "ocr" as const, paragraphs: [], engine: "openai/eye" },
      },
    };
    const bridge = chatNative(new FakeBridge(), {
      thread: [],
      documents: [textDocument("d1", "Lease"), scan, unread, textDocument("d4", "Memo"), read],
      scope: ["d1", "gone"],
    });
    open(bridge);
    const trigger = await screen.findByRole("button", { name: "Choose which documents the AI can see" });
    await waitFor(() => expect(trigger.textContent).toBe("1 of 5 documents in scope"));
    await userEvent.click(trigger);
    const panel = screen.getByRole("group", { name: "Documents in this chat's scope" });
    screen.getByText("Scanned — no text layer");
    screen.getByText("Not extracted");
    const box = (name: string) => within(panel).getByRole("checkbox", { name: new RegExp(`^${name}`) });
    expect(box("Scan")).toHaveProperty("disabled", true);
    await userEvent.click(box("Memo"));
    await waitFor(() => expect(trigger.textContent).toBe("2 of 5 documents in scope"));
    // A scan that was read is ticked like any document with text.
    await waitFor(() => expect(box("Read scan")).toHaveProperty("disabled", false));
    await userEvent.click(box("Read scan"));
    await waitFor(() => expect(trigger.textContent).toBe("3 of 5 documents in scope"));
    expect(box("Read scan")).toHaveProperty("checked", true);
    expect(bridge.callsOf("set_chat_scope")).toEqual([
      { matterId: "m1", documentIds: ["d1", "gone", "d4"] },
      { matterId: "m1", documentIds: ["d1", "gone", "d4", "d5"] },
    ]);
  });

  // A disabled box would lose the focus to the page; this one keeps it and
  // refuses the toggle instead.
  test("while the scope saves, the boxes refuse a toggle but stay focusable", async () => {
    let saved!: () => void;
    const bridge = chatNative(new FakeBridge(), {
      thread: [],
      documents: [textDocument("d1", "Lease"), textDocument("d2", "Memo")],
    });
    let ids: string[] = [];
    bridge
      .answer("get_chat_scope", () => ({ matterId: "m1", documentIds: ids }))
      .answer("set_chat_scope", ({ documentIds }: Record<string, unknown>) => {
        return new Promise<null>((resolve) => {
          saved = () => {
            ids = documentIds as string[];
            resolve(null);
          };
        });
      });
    open(bridge);
    const trigger = await screen.findByRole("button", { name: "Choose which documents the AI can see" });
    await userEvent.click(trigger);
    const panel = screen.getByRole("group", { name: "Documents in this chat's scope" });
    const box = (name: string) => within(panel).getByRole("checkbox", { name: new RegExp(`^${name}`) });
    box("Lease").focus();
    await userEvent.keyboard(" ");
    await waitFor(() => expect(box("Lease").getAttribute("aria-disabled")).toBe("true"));
    expect(box("Lease")).toHaveProperty("disabled", false);
    expect(document.activeElement).toBe(box("Lease"));
    await userEvent.keyboard(" ");
    expect(box("Lease")).toHaveProperty("checked", false);
    expect(bridge.callsOf("set_chat_scope")).toEqual([{ matterId: "m1", documentIds: ["d1"] }]);

    act(() => saved());
    await waitFor(() => expect(trigger.textContent).toBe("1 of 2 documents in scope"));
    expect(box("Lease").getAttribute("aria-disabled")).toBeNull();
    expect(document.activeElement).toBe(box("Lease"));
    await userEvent.keyboard(" ");
    expect(bridge.callsOf("set_chat_scope").at(-1)).toEqual({ matterId: "m1", documentIds: [] });
  });
});

describe("playbook picker", () => {
  const playbook = (id: string, name: string, body: string, columns: unknown[] = []) => ({
    id,
    name,
    body,
    columns,
    origin: { kind: "authored" },
    createdAt: "2026-03-05T10:00:00Z",
    updatedAt: "2026-03-05T10:00:00Z",
  });

  test("sends a playbook without columns as the next message", async () => {
    const column = { id: "c1", name: "Term", prompt: "How long?", format: "text" };
    const bridge = chatNative(new FakeBridge(), {
      thread: [],
      playbooks: [playbook("w1", "Grid", "Fill it", [column]), playbook("w2", "Risks", "List the main risks.")],
    });
    bridge.answer("send_chat_message", "a1");
    open(bridge);
    await userEvent.click(await screen.findByRole("button", { name: "Run a playbook" }));
    const panel = screen.getByRole("group", { name: "Your playbooks" });
    await within(panel).findByRole("button", { name: "Risks" });
    expect(within(panel).queryByRole("button", { name: "Grid" })).toBeNull();
    await userEvent.click(within(panel).getByRole("button", { name: "Risks" }));
    await waitFor(() =>
      expect(bridge.callsOf("send_chat_message")).toEqual([{ matterId: "m1", content: "List the main risks." }]),
    );
    await screen.findByRole("status", { name: "Waiting for a reply" });
    expect(bubbles()).toEqual([["user", "List the main risks."]]);
    expect(screen.getByRole("button", { name: "Run a playbook" })).toHaveProperty("disabled", true);
  });

  // Picking one leaves the focus on the page (the panel closes with it).
  test("when the reply to a playbook ends, the composer has the focus", async () => {
    const bridge = chatNative(new FakeBridge(), { thread: [], playbooks: [playbook("w2", "Risks", "List them.")] });
    bridge.answer("send_chat_message", "a1");
    open(bridge);
    await userEvent.click(await screen.findByRole("button", { name: "Run a playbook" }));
    await userEvent.click(await screen.findByRole("button", { name: "Risks" }));
    await screen.findByRole("status", { name: "Waiting for a reply" });
    expect(document.activeElement).toBe(document.body);
    act(() => bridge.emit("chat-completed", { matterId: "m1", message: messageOf("a1", "assistant", "Three.") }));
    await waitFor(() => expect(composer()).toHaveProperty("disabled", false));
    expect(document.activeElement).toBe(composer());
  });

  test.each([
    ["empty", [], "You have not written a playbook yet."],
    [
      "failed",
      () => Promise.reject("Command list_workflows not found"),
      "Could not load your playbooks. Command list_workflows not found",
    ],
  ])("shows its %s state", async (_state, playbooks, text) => {
    open(chatNative(new FakeBridge(), { thread: [], playbooks }));
    await userEvent.click(await screen.findByRole("button", { name: "Run a playbook" }));
    await screen.findByText(text);
  });
});

describe("scope rules", () => {
  test.each([
    [["a", "b"], "c", true, ["a", "b", "c"]],
    [["a", "b"], "a", true, ["a", "b"]],
    [["a", "b", "a"], "a", false, ["b", "a"]],
    [["gone", "a"], "a", false, ["gone"]],
    [[], "a", false, []],
  ])("%j with %s ticked=%s gives %j", (scope, id, ticked, expected) => {
    expect(toggledScope(scope, id, ticked)).toEqual(expected);
  });

  const lease = textDocument("d1", "Lease");
  const outcome = (outcome: NonNullable<Document["extraction"]>["outcome"]) => ({
    ...lease,
    extraction: { ...lease.extraction!, outcome },
  });
  test.each([
    ["read from its own text", undefined, lease],
    ["a scan that was read", undefined, outcome({ type: "ocr", paragraphs: [], engine: "openai/eye" })],
    ["a scan not read yet", "scanned", outcome({ type: "noTextLayer" })],
    ["a failed extraction", "extractionFailed", outcome({ type: "failed", reason: "x" })],
    ["not extracted", "notExtracted", { ...lease, extraction: undefined }],
  ])("%s: reason not to tick it %s", (_case, reason, document) => {
    expect(unselectableReason(document)).toBe(reason);
  });

  test("counts only listed documents", () => {
    expect(scopeCount([lease], ["d1", "d1", "gone"])).toBe(1);
  });
});
