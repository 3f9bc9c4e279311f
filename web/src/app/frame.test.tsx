import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, test } from "vitest";
import { FakeBridge } from "../test/fake-bridge";
import { emptyNative, renderApp } from "../test/render-app";

const matter = (id: string, matterNumber: string, title: string) => ({
  matter: { id, matterNumber, title, client: "", governingLaw: "IN", jurisdictions: ["IN"], status: "active" },
  documentCount: 0,
  flaggedCitationCount: 0,
});

function withMatters(bridge: FakeBridge) {
  return bridge.answer("list_matters", [
    matter("m1", "MAT-2026-001", "Meridian share purchase"),
    matter("m2", "MAT-2026-002", "Harbour lease review"),
  ]);
}

const pressCtrlK = () => fireEvent.keyDown(document, { key: "K", ctrlKey: true });

describe("frame", () => {
  test("announces readiness and shows the version once the status has loaded", async () => {
    renderApp("/matters", emptyNative(new FakeBridge()));
    await screen.findByText("v0.1.0");
    expect(document.documentElement.dataset.ready).toBe("true");
    expect(
      screen.getByTitle("Pellarion is in beta. Check everything it produces before you rely on it.").textContent,
    ).toBe("Beta");
  });

  test("without a status there is no version line and no banner", async () => {
    renderApp("/matters", emptyNative(new FakeBridge()).fail("get_system_status", "database is locked"));
    await screen.findByRole("heading", { name: "No matters yet." });
    expect(screen.queryByTestId("version-line")).toBeNull();
    expect(screen.queryByRole("status")).toBeNull();
  });

  test.each([
    ["/matters/m1/chat", "Matters"],
    ["/matters", "Matters"],
    ["/workflows", "Playbooks"],
    ["/settings/privacy", "Settings"],
  ])("on %s the %s link is the active one", async (path, active) => {
    renderApp(path, emptyNative(new FakeBridge()));
    const nav = await screen.findByRole("navigation", { name: "Primary" });
    await waitFor(() => {
      const current = within(nav)
        .getAllByRole("link")
        .filter((link) => link.getAttribute("aria-current") === "page");
      expect(current.map((link) => link.textContent)).toEqual([active]);
    });
  });

  test("the readiness banner names the routed provider when only another key is set", async () => {
    const bridge = emptyNative(new FakeBridge())
      .answer("get_system_status", {
        storage: { readable: true, matters: 0, documents: 0, drafts: 0, tables: 0, workflows: 0, events: 0 },
        ai: { tier: "desktopByok", provider: "openai", keyPresent: false, ready: false, simulated: false },
        version: "0.1.0",
      })
      .answer("list_provider_key_states", [{ provider: "anthropic", status: { status: "set", source: "keychain" } }]);
    renderApp("/matters", bridge);
    const banner = await screen.findByRole("status");
    within(banner).getByText("Your key is for a different provider.");
    within(banner).getByText(/Pellarion is set to use openai, and there is no key for it/);
    expect(within(banner).getByRole("link", { name: "Fix this" }).getAttribute("href")).toBe("/settings/model-access");
  });

  test("with no route the unrouted banner shows", async () => {
    renderApp("/matters", emptyNative(new FakeBridge()));
    const banner = await screen.findByRole("status");
    within(banner).getByText("No job is routed yet");
    within(banner).getByRole("link", { name: "Route them" });
  });
});

describe("command palette", () => {
  test("Ctrl+K opens and closes it; Escape closes it; the header button opens it", async () => {
    renderApp("/matters", withMatters(emptyNative(new FakeBridge())));
    await screen.findByRole("heading", { name: "Matters" });

    pressCtrlK();
    expect(screen.getByPlaceholderText("Jump to a matter, document, or command…")).toBe(document.activeElement);
    pressCtrlK();
    expect(screen.queryByTestId("palette-overlay")).toBeNull();

    fireEvent.keyDown(document, { key: "k", metaKey: true });
    screen.getByTestId("palette-overlay");
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByTestId("palette-overlay")).toBeNull();

    await userEvent.click(screen.getByRole("button", { name: /Jump to a matter/ }));
    screen.getByTestId("palette-overlay");
  });

  test("a click on the overlay closes it, a click inside the box does not", async () => {
    renderApp("/matters", withMatters(emptyNative(new FakeBridge())));
    await screen.findByRole("heading", { name: "Matters" });
    pressCtrlK();
    fireEvent.mouseDown(screen.getByPlaceholderText("Jump to a matter, document, or command…"));
    screen.getByTestId("palette-overlay");
    fireEvent.mouseDown(screen.getByTestId("palette-overlay"));
    expect(screen.queryByTestId("palette-overlay")).toBeNull();
  });

  test("typing filters the items, and a matter number keeps that matter alone", async () => {
    renderApp("/matters", withMatters(emptyNative(new FakeBridge())));
    await screen.findByRole("heading", { name: "Matters" });
    pressCtrlK();
    // The roster lists the same matters: look inside the palette only.
    const palette = within(screen.getByTestId("palette-overlay"));
    await palette.findByText("Meridian share purchase");
    const input = screen.getByPlaceholderText("Jump to a matter, document, or command…");

    await userEvent.type(input, "MAT-2026-002");
    await waitFor(() => expect(palette.queryByText("Meridian share purchase")).toBeNull());
    palette.getByText("Harbour lease review");
    // A group left without items hides, heading and all.
    expect(screen.getByText("Navigate").closest<HTMLElement>("[cmdk-group]")!.hidden).toBe(true);
    expect(screen.queryByRole("option", { name: "Settings" })).toBeNull();

    await userEvent.clear(input);
    await userEvent.type(input, "zzqx");
    await screen.findByText("No results.");
  });

  test("choosing an item navigates and closes the palette; its text is gone next time", async () => {
    const { router } = renderApp("/matters", withMatters(emptyNative(new FakeBridge())));
    await screen.findByRole("heading", { name: "Matters" });
    pressCtrlK();
    await within(screen.getByTestId("palette-overlay")).findByText("Harbour lease review");
    await userEvent.type(screen.getByPlaceholderText("Jump to a matter, document, or command…"), "harbour");
    await userEvent.keyboard("{Enter}");
    await waitFor(() => expect(router.state.location.pathname).toBe("/matters/m2"));
    expect(screen.queryByTestId("palette-overlay")).toBeNull();

    pressCtrlK();
    expect((screen.getByPlaceholderText("Jump to a matter, document, or command…") as HTMLInputElement).value).toBe("");
    await userEvent.keyboard("{End}{Enter}");
    await waitFor(() => expect(router.state.location.pathname).toBe("/matters/m2"));
    pressCtrlK();
    await userEvent.keyboard("{Home}{ArrowDown}{Enter}");
    await waitFor(() => expect(router.state.location.pathname).toBe("/settings/model-access"));
  });

  test("while a dialog is open Ctrl+K leaves the palette shut, and Escape closes the dialog alone", async () => {
    renderApp("/matters", emptyNative(new FakeBridge()));
    await userEvent.click(await screen.findByRole("button", { name: "New matter" }));
    const title = within(screen.getByRole("dialog", { name: "New matter" })).getByLabelText(/Matter title/);
    await userEvent.type(title, "Harbour");

    await userEvent.keyboard("{Control>}k{/Control}");
    expect(screen.queryByTestId("palette-overlay")).toBeNull();
    expect(document.activeElement).toBe(title);

    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "New matter" }));
    pressCtrlK();
    screen.getByTestId("palette-overlay");
  });
});
