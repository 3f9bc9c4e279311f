import { createMemoryHistory } from "@tanstack/react-router";
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, test, vi } from "vitest";
import { FakeBridge } from "../test/fake-bridge";
import { emptyNative, renderApp, testQueryClient } from "../test/render-app";
import { setBridge } from "../lib/ipc/bridge";
import { App } from "./app";
import { createAppRouter } from "./router";
import { validateDocumentSearch } from "../features/documents/document-search";

const summary = (id: string, number: string, title: string) => ({
  matter: {
    id,
    matterNumber: number,
    title,
    client: "Acme",
    governingLaw: "IN",
    jurisdictions: ["IN"],
    status: "active",
    openedOn: "2026-03-05T10:00:00Z",
    lastActivity: "2026-03-05T10:00:00Z",
  },
  documentCount: 0,
  flaggedCitationCount: 0,
});

const withMatter = (bridge: FakeBridge) =>
  bridge.answer("get_matter", summary("m1", "MAT-2026-001", "Meridian")).answer("list_drafts", []);

const keySet = { provider: "anthropic", status: { status: "set", source: "env" } };

describe("what / shows", () => {
  test("with no matter and no key: the first-run screen, until it is dismissed", async () => {
    const { router } = renderApp("/", emptyNative(new FakeBridge()));
    await screen.findByRole("heading", { name: "Your documents stay on this machine." });
    await userEvent.click(screen.getByRole("button", { name: "Look around first" }));
    await waitFor(() => expect(router.state.location.pathname).toBe("/matters"));
    await screen.findByRole("heading", { name: "No matters yet." });
  });

  test.each([
    ["one matter", (b: FakeBridge) => b.answer("list_matters", [summary("m1", "MAT-2026-001", "Meridian")])],
    ["a key taken from the environment", (b: FakeBridge) => b.answer("list_provider_key_states", [keySet])],
  ])("with %s: straight on to /matters", async (_case, script) => {
    const { router } = renderApp("/", script(emptyNative(new FakeBridge())));
    await waitFor(() => expect(router.state.location.pathname).toBe("/matters"));
    expect(screen.queryByText("Your documents stay on this machine.")).toBeNull();
  });

  // The roster's route starts a read of its own; one made by the first
  // screen a moment before is taken instead of asking for the roster again.
  test("the roster takes the matters the first screen has just read", async () => {
    const bridge = emptyNative(new FakeBridge()).answer("list_matters", [summary("m1", "MAT-2026-001", "Meridian")]);
    renderApp("/", bridge);
    await screen.findByText(/^1 matter ·/);
    expect(bridge.callsOf("list_matters")).toEqual([{}]);
  });

  test("the roster's code is asked for while the matters are still being read", async () => {
    setBridge(emptyNative(new FakeBridge()).answer("list_matters", () => new Promise(() => {})));
    const queryClient = testQueryClient();
    const router = createAppRouter(queryClient, createMemoryHistory({ initialEntries: ["/"] }));
    const loads = vi.spyOn(router, "loadRouteChunk");
    render(<App queryClient={queryClient} router={router} />);
    await waitFor(() => expect(loads).toHaveBeenCalledWith(router.routesById["/matters/"]));
    expect(router.state.location.pathname).toBe("/");
  });

  test("both reads failing count as empty: the first-run screen", async () => {
    const bridge = emptyNative(new FakeBridge())
      .fail("list_matters", "database is locked")
      .fail("list_provider_key_states", "key store unavailable: locked");
    renderApp("/", bridge);
    await screen.findByText("Your documents stay on this machine.");
  });

  test("a key that becomes set moves on by itself once the key states are read again", async () => {
    const bridge = emptyNative(new FakeBridge());
    const { router, queryClient } = renderApp("/", bridge);
    await screen.findByText("Your documents stay on this machine.");
    bridge.answer("list_provider_key_states", [keySet]);
    await queryClient.invalidateQueries({ queryKey: ["settings", "providerKeyStates"] });
    await waitFor(() => expect(router.state.location.pathname).toBe("/matters"));
  });
});

describe("routes", () => {
  test.each(["/settings", "/settings/"])("%s ends on /settings/model-access", async (path) => {
    const { router } = renderApp(path, emptyNative(new FakeBridge()));
    await screen.findByRole("heading", { name: "Model access" });
    expect(router.state.location.pathname).toBe("/settings/model-access");
  });

  // A matter's tabs open inside its workspace, whose own heading is the
  // matter's title; the tab's heading comes below it.
  test.each([
    ["/matters", "No matters yet."],
    ["/matters/m1", "Overview"],
    ["/matters/m1/documents", "Documents"],
    ["/matters/m1/chat", "Chat"],
    ["/matters/m1/reviews", "Citation check"],
    ["/matters/m1/tables", "Tables"],
    ["/matters/m1/drafts", "Drafts"],
    ["/matters/m1/settings", "Matter settings"],
    ["/workflows", "Playbooks"],
    ["/workflows/", "Playbooks"],
    ["/settings/corpus", "Legal corpus"],
    ["/settings/privacy", "Privacy & data"],
    ["/settings/status", "Status"],
    ["/settings/activity", "Activity"],
  ])("%s shows its screen", async (path, heading) => {
    renderApp(
      path,
      withMatter(emptyNative(new FakeBridge()))
        .answer("list_tables", [])
        .answer("list_workflows", [])
        .answer("list_drafts", []),
    );
    await screen.findByRole("heading", { name: heading });
  });

  test("a path that matches nothing shows Not Found inside the frame", async () => {
    renderApp("/nowhere/at/all", emptyNative(new FakeBridge()));
    await screen.findByText("Not Found");
    expect(screen.getByRole("navigation", { name: "Primary" })).toBeTruthy();
  });

  test.each([
    [{ quote: "shall indemnify", page: 3, x: "y" }, { quote: "shall indemnify" }],
    [{ page: 3 }, {}],
    [{}, {}],
  ])("the document search %j is read as %j", (search, expected) => {
    expect(validateDocumentSearch(search)).toEqual(expected);
  });

  test("the document viewer opens with the quote of its address", async () => {
    const bridge = withMatter(emptyNative(new FakeBridge()))
      .answer("get_document", {
        id: "d1",
        matterId: "m1",
        title: "Lease",
        kind: "docx",
        sourcePath: "Lease.docx",
        sizeBytes: 10,
        attachedAt: "2026-03-05T10:00:00Z",
        extraction: { pageCount: 1, outcome: { type: "text", paragraphs: [] }, extractedAt: "2026-03-05T10:01:00Z" },
      })
      .answer("list_documents", [])
      .fail("read_document_bytes", "the file is no longer in the folder");
    renderApp("/matters/m1/documents/d1?quote=shall%20indemnify&page=3", bridge);
    await screen.findByDisplayValue("shall indemnify");
  });

  test("a screen that fails is replaced by the error box; the frame stays usable", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { router } = renderApp(
      "/matters/m1/documents/d1?quote=42",
      withMatter(emptyNative(new FakeBridge())).answer("list_workflows", []),
    );
    await screen.findByText("Something went wrong!");
    // Outside a production build the router opens the error's text at once.
    screen.getByText("the quote to find must be text");
    await userEvent.click(screen.getByRole("button", { name: "Hide Error" }));
    expect(screen.queryByText("the quote to find must be text")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Show Error" }));
    screen.getByText("the quote to find must be text");

    await userEvent.click(screen.getByRole("link", { name: "Playbooks" }));
    await waitFor(() => expect(router.state.location.pathname).toBe("/workflows"));
    await screen.findByRole("heading", { level: 1, name: "Playbooks" });
    vi.mocked(console.error).mockRestore();
  });

  // A roster or a data room answers megabytes: the read starts with the
  // navigation, while the screen's code still loads, and the screen then
  // takes that read instead of asking again.
  test.each<[string, [string, Record<string, unknown>][], number]>([
    ["/matters", [["list_matters", {}]], 1],
    [
      "/matters/m1/documents",
      [
        ["list_documents", { matterId: "m1" }],
        ["list_matter_files", { matterId: "m1" }],
      ],
      2,
    ],
  ])("%s starts its large reads before the screen is built, and asks each once", async (path, reads, level) => {
    const bridge = withMatter(emptyNative(new FakeBridge()))
      .answer("list_review_rows", [])
      .answer("list_matter_files", [])
      .answer("list_documents", []);
    setBridge(bridge);
    const queryClient = testQueryClient();
    const router = createAppRouter(queryClient, createMemoryHistory({ initialEntries: [path] }));
    await router.load();
    for (const [cmd, args] of reads) expect(bridge.callsOf(cmd)).toEqual([args]);

    render(<App queryClient={queryClient} router={router} />);
    await screen.findByRole("heading", { level });
    for (const [cmd, args] of reads) expect(bridge.callsOf(cmd)).toEqual([args]);
  });
});
