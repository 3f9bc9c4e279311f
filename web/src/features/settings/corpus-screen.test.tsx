import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, test } from "vitest";
import type { Connector, CorpusMode } from "../../lib/ipc";
import { FakeBridge } from "../../test/fake-bridge";
import { emptyNative, renderApp } from "../../test/render-app";

// A native side holding connectors in memory, with the native rules the
// screen relies on (duplicates refused, token states).
function connectorNative(initial: Connector[] = [], corpusMode: CorpusMode = "none") {
  let connectors = [...initial];
  let mode = corpusMode;
  const bridge = emptyNative(new FakeBridge())
    .answer("get_deployment_settings", () => ({ modelTier: "desktopByok", roleSelections: [], corpusMode: mode }))
    .answer("set_corpus_mode", (args: { mode: CorpusMode }) => {
      mode = args.mode;
      return null;
    })
    .answer("list_connectors", () => connectors)
    .answer("add_connector", (args: { name: string; url: string; tokenHeader: string | null }) => {
      if (connectors.some((c) => c.name === args.name)) {
        return Promise.reject(`there is already a connector named '${args.name}'`);
      }
      connectors.push({ ...args, enabled: true, origin: "added", token: "notSet" });
      return null;
    })
    .answer("remove_connector", (args: { name: string }) => {
      connectors = connectors.filter((c) => c.name !== args.name);
      return null;
    })
    .answer("set_connector_token", (args: { name: string }) => {
      connectors = connectors.map((c) => (c.name === args.name ? { ...c, token: "set" } : c));
      return null;
    });
  return bridge;
}

const dms: Connector = {
  name: "firm-dms",
  url: "https://dms.example/mcp",
  enabled: true,
  tokenHeader: null,
  origin: "added",
  token: "notSet",
};

const row = (name: string) => screen.findByTestId((_id, el) => el?.getAttribute("data-connector") === name);

describe("legal corpus", () => {
  test("loading, then the error alone when the settings cannot be read", async () => {
    let fail!: (reason: string) => void;
    const bridge = connectorNative().answer(
      "get_deployment_settings",
      () => new Promise((_ok, reject) => (fail = reject)),
    );
    renderApp("/settings/corpus", bridge);
    await screen.findByText("Loading your corpus settings…");
    fail("actor is dead — cannot send message");
    await screen.findByText("Could not read your corpus settings: actor is dead — cannot send message");
    expect(screen.queryByRole("radio")).toBeNull();
    expect(screen.queryByText("Connect your own data")).toBeNull();
  });

  test("choosing None while a library mode is stored drops the not-yet box", async () => {
    const bridge = connectorNative([], "pellarionCorpus");
    renderApp("/settings/corpus", bridge);
    const radios = await screen.findAllByRole("radio");
    expect(radios.map((r) => r.getAttribute("aria-label"))).toEqual(["Pellarion corpus", "Bring your own", "None"]);
    expect(screen.getAllByText("Not yet available")).toHaveLength(2);
    screen.getByText(/searching a law library does not work yet/);
    await userEvent.click(screen.getByRole("radio", { name: "Pellarion corpus" }));
    expect(bridge.callsOf("set_corpus_mode")).toEqual([]);
    await userEvent.click(screen.getByRole("radio", { name: "None" }));
    await screen.findByText("Nothing about citation checking leaves this device.");
    expect(screen.queryByText(/searching a law library does not work yet/)).toBeNull();
    expect(bridge.callsOf("set_corpus_mode")).toEqual([{ mode: "none" }]);
  });

  test("suggestions go once their name is listed; the form sends trimmed texts and a blank header as null", async () => {
    const bridge = connectorNative();
    renderApp("/settings/corpus", bridge);
    await screen.findByText("No connectors yet. A firm with its own legal database can point Pellarion at it here.");
    expect(screen.getAllByTestId("connector-suggestion")).toHaveLength(2);

    await userEvent.click(screen.getByRole("button", { name: "Add CourtListener" }));
    const added = await row("courtlistener");
    within(added).getByPlaceholderText("X-CourtListener-Token");
    within(added).getByLabelText("Token for courtlistener, sent as X-CourtListener-Token");
    expect(screen.getAllByTestId("connector-suggestion")).toHaveLength(1);

    const add = screen.getByRole("button", { name: "Add" });
    await userEvent.type(screen.getByLabelText("Name"), "   ");
    await userEvent.type(screen.getByLabelText("Address"), "https://x.example");
    expect((add as HTMLButtonElement).disabled).toBe(true);
    await userEvent.type(screen.getByLabelText("Name"), " canlii ");
    await userEvent.type(screen.getByLabelText("Token header"), "   ");
    await userEvent.click(add);
    await row("canlii");
    expect(screen.queryAllByTestId("connector-suggestion")).toHaveLength(0);
    expect(bridge.callsOf("add_connector").at(-1)).toEqual({
      name: "canlii",
      url: "https://x.example",
      tokenHeader: null,
    });
    expect((screen.getByLabelText("Name") as HTMLInputElement).value).toBe("");

    // A refusal is shown as sent, and the form keeps what was typed.
    await userEvent.type(screen.getByLabelText("Name"), "canlii");
    await userEvent.type(screen.getByLabelText("Address"), "https://y.example");
    await userEvent.click(add);
    await screen.findAllByText("there is already a connector named 'canlii'");
    expect((screen.getByLabelText("Name") as HTMLInputElement).value).toBe("canlii");
  });

  test("a row: token states, saving a token, the check's three outcomes and remove at once", async () => {
    let check: (name: string) => Promise<string[]> = () => Promise.resolve(["firm-dms__search", "firm-dms__fetch"]);
    const bridge = connectorNative([dms, { ...dms, name: "locked", token: "unavailable" }]).answer(
      "list_connector_tools",
      (args: { name: string }) => check(args.name),
    );
    renderApp("/settings/corpus", bridge);
    const locked = await row("locked");
    within(locked).getByText("Cannot read the keychain");
    expect(within(locked).queryByRole("button", { name: "Clear token" })).toBeNull();

    const dmsRow = await row("firm-dms");
    const field = within(dmsRow).getByLabelText("Token for firm-dms");
    expect(field.getAttribute("type")).toBe("password");
    expect(field.getAttribute("placeholder")).toBe("Token, if this source needs one");
    await userEvent.type(field, " tok ");
    await userEvent.click(within(dmsRow).getByRole("button", { name: "Save token" }));
    await within(dmsRow).findByText("Token saved");
    expect(bridge.callsOf("set_connector_token")).toEqual([{ name: "firm-dms", token: "tok" }]);
    expect((field as HTMLInputElement).value).toBe("");
    within(dmsRow).getByRole("button", { name: "Clear token" });

    await userEvent.click(within(dmsRow).getByRole("button", { name: "Check it" }));
    const tools = await within(dmsRow).findByTestId("connector-tools");
    expect(
      within(tools)
        .getAllByRole("listitem")
        .map((li) => li.textContent),
    ).toEqual(["firm-dms__search", "firm-dms__fetch"]);

    check = () => Promise.resolve([]);
    await userEvent.click(within(dmsRow).getByRole("button", { name: "Check it" }));
    await within(dmsRow).findByText("It answered, but offers no tools.");

    let fail!: (reason: string) => void;
    check = () => new Promise((_ok, reject) => (fail = reject));
    await userEvent.click(within(dmsRow).getByRole("button", { name: "Check it" }));
    await within(dmsRow).findByRole("button", { name: "Checking…" });
    fail("could not connect to MCP server 'firm-dms': no answer within 10 s");
    await within(dmsRow).findByText(
      "Could not reach it: could not connect to MCP server 'firm-dms': no answer within 10 s",
    );

    await userEvent.click(within(dmsRow).getByRole("button", { name: "Remove" }));
    await waitFor(() =>
      expect(screen.queryByTestId((_id, el) => el?.getAttribute("data-connector") === "firm-dms")).toBeNull(),
    );
    expect(bridge.callsOf("remove_connector")).toEqual([{ name: "firm-dms" }]);
  });

  test("a list that cannot be read is said in place, and both suggestions stay", async () => {
    const bridge = connectorNative().answer("list_connectors", () =>
      Promise.reject("could not read the connector registry: EOF"),
    );
    renderApp("/settings/corpus", bridge);
    await screen.findByText("Could not read your connectors: could not read the connector registry: EOF", undefined, {
      timeout: 15_000,
    });
    expect(screen.getAllByTestId("connector-suggestion")).toHaveLength(2);
  });
});
