import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, test } from "vitest";
import type { ModelInfo, ModelRole, ProviderSelection, RoleAssignment } from "../../lib/ipc";
import { FakeBridge } from "../../test/fake-bridge";
import { emptyNative, renderApp } from "../../test/render-app";
import {
  savableDrafts,
  usableModels,
  withDraft,
  withoutJobs,
  withProposals,
  type RoutingDrafts,
} from "./routing-drafts";

const jobs: ModelRole[] = ["conversation", "extraction", "drafting", "reading"];

const models: ModelInfo[] = [
  { id: "big", displayName: "Big model", supportsImageInput: true },
  { id: "fast", displayName: "Fast model", supportsImageInput: false },
  { id: "plain" },
  { id: "embed", displayName: "Embedder", embedding: true },
];

// A native side with an OpenAI key, whose stored routes follow set_role_selection;
// its status tells how the chat job is routed.
function routed(bridge: FakeBridge, failFor: ModelRole[] = []) {
  const stored = new Map<ModelRole, ProviderSelection>();
  return bridge
    .answer("list_provider_key_states", [
      { provider: "anthropic", status: { status: "notSet" } },
      { provider: "gemini", status: { status: "notSet" } },
      { provider: "openai", status: { status: "set", source: "keychain" } },
      { provider: "fireworks", status: { status: "set", source: "env" } },
    ])
    .answer("list_provider_models", () => models)
    .answer("list_model_roles", (): RoleAssignment[] =>
      jobs.map((role) => {
        const selection = stored.get(role);
        return selection
          ? { role, provider: selection.provider, model: selection.model, source: "pinned", dispatched: true }
          : { role, provider: "", source: "providerDefault", dispatched: true };
      }),
    )
    .answer("set_role_selection", (args: { role: ModelRole; selection: ProviderSelection | null }) => {
      if (failFor.includes(args.role)) return Promise.reject(`could not store ${args.role}`);
      if (args.selection) stored.set(args.role, args.selection);
      else stored.delete(args.role);
      return null;
    })
    .answer("get_system_status", () => {
      const chat = stored.get("conversation");
      return {
        storage: { readable: true, matters: 0, documents: 0, drafts: 0, tables: 0, workflows: 0, events: 0 },
        ai: {
          tier: "desktopByok",
          ...chat,
          keyPresent: chat !== undefined,
          ready: chat !== undefined,
          simulated: false,
        },
        version: "0.1.0",
      };
    });
}

const rowOf = (role: ModelRole) => screen.findByTestId((_id, el) => el?.getAttribute("data-role") === role);

describe("routing drafts", () => {
  test("usable models: never an embedder; for reading, never a model that says it takes no images", () => {
    expect(usableModels(models, "drafting").map((m) => m.id)).toEqual(["big", "fast", "plain"]);
    expect(usableModels(models, "reading").map((m) => m.id)).toEqual(["big", "plain"]);
  });

  test("savable drafts keep the order their jobs entered; blanks count as filled", () => {
    let drafts: RoutingDrafts = new Map();
    drafts = withDraft(drafts, "drafting", { provider: "openai", model: "  " });
    drafts = withDraft(drafts, "conversation", { provider: "openai", model: "" });
    drafts = withProposals(drafts, "fireworks", [{ role: "extraction", model: "fast", reason: "cheap" }]);
    drafts = withDraft(drafts, "drafting", { provider: "openai", model: "big" });
    expect(savableDrafts(drafts).map(([role]) => role)).toEqual(["drafting", "extraction"]);
    expect(drafts.get("extraction")).toEqual({ provider: "fireworks", model: "fast", reason: "cheap" });
    expect([...withoutJobs(drafts, ["drafting", "extraction"]).keys()]).toEqual(["conversation"]);
  });
});

describe("job routing", () => {
  test("absent until a key is set", async () => {
    renderApp("/settings/model-access", emptyNative(new FakeBridge()));
    await screen.findByText("Provider keys");
    await waitFor(() => expect(screen.getAllByText("Not configured")).toHaveLength(4));
    expect(screen.queryByText("Route each job")).toBeNull();
  });

  test("a row saves its provider and trimmed model, and clears a stored route", async () => {
    const bridge = routed(emptyNative(new FakeBridge()));
    renderApp("/settings/model-access", bridge);
    await screen.findByText("Route each job");
    const keysInstalled = screen.getByText("Keys installed").parentElement!;
    expect(
      within(keysInstalled)
        .getAllByText(/OpenAI|Fireworks AI/)
        .map((el) => el.textContent),
    ).toEqual(["OpenAI", "Fireworks AI"]);
    const reading = await rowOf("reading");
    within(reading).getAllByText("Not set");
    // No provider chosen: the model list is not being read, so it does not say so.
    const idle = within(reading).getByLabelText("Model for Reading scanned documents") as HTMLSelectElement;
    expect([idle.disabled, idle.options[0].textContent]).toEqual([true, "Choose a model…"]);
    await userEvent.selectOptions(within(reading).getByLabelText("Provider for Reading scanned documents"), "openai");
    const picker = within(reading).getByLabelText("Model for Reading scanned documents") as HTMLSelectElement;
    await waitFor(() => expect(picker.disabled).toBe(false));
    expect([...picker.options].map((o) => o.textContent)).toEqual([
      "Choose a model…",
      "Big model",
      "plain",
      "Enter an id instead…",
    ]);
    await userEvent.selectOptions(picker, "Enter an id instead…");
    const typed = within(reading).getByPlaceholderText("Model id, exactly as the provider writes it");
    await userEvent.type(typed, " my-tune ");
    await userEvent.click(within(reading).getByRole("button", { name: "Save" }));
    await waitFor(() =>
      expect(bridge.callsOf("set_role_selection")).toEqual([
        { role: "reading", selection: { provider: "openai", model: "my-tune" } },
      ]),
    );
    const clear = await within(await rowOf("reading")).findByRole("button", { name: "Clear" });
    await userEvent.click(clear);
    await waitFor(() =>
      expect(bridge.callsOf("set_role_selection").at(-1)).toEqual({ role: "reading", selection: null }),
    );
  });

  // Well before the status's next poll.
  test("the unrouted banner goes as the chat job is routed, and comes back as its route is cleared", async () => {
    renderApp("/settings/model-access", routed(emptyNative(new FakeBridge())));
    const banner = () => screen.queryByText("No job is routed yet");
    await screen.findByText("No job is routed yet");
    const row = await rowOf("conversation");
    await userEvent.selectOptions(within(row).getByLabelText("Provider for Answering questions in chat"), "openai");
    const picker = within(row).getByLabelText("Model for Answering questions in chat") as HTMLSelectElement;
    await waitFor(() => expect(picker.disabled).toBe(false));
    await userEvent.selectOptions(picker, "Big model");
    await userEvent.click(within(row).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(banner()).toBeNull(), { timeout: 2000 });
    await userEvent.click(await within(await rowOf("conversation")).findByRole("button", { name: "Clear" }));
    await waitFor(() => expect(banner()).not.toBeNull(), { timeout: 2000 });
  });

  test("a picker turned into a text field stays one when the provider changes", async () => {
    renderApp("/settings/model-access", routed(emptyNative(new FakeBridge())));
    const row = await rowOf("drafting");
    await userEvent.selectOptions(within(row).getByLabelText("Provider for Writing draft sections"), "openai");
    const picker = within(row).getByLabelText("Model for Writing draft sections") as HTMLSelectElement;
    await waitFor(() => expect(picker.disabled).toBe(false));
    await userEvent.selectOptions(picker, "Enter an id instead…");
    await userEvent.selectOptions(within(row).getByLabelText("Provider for Writing draft sections"), "fireworks");
    const field = within(row).getByLabelText("Model for Writing draft sections");
    expect(field.tagName).toBe("INPUT");
    expect((field as HTMLInputElement).value).toBe("");
  });

  test("a stored model the provider no longer lists shows as text", async () => {
    const bridge = routed(emptyNative(new FakeBridge())).answer("list_model_roles", [
      { role: "conversation", provider: "openai", model: "retired-1", source: "pinned", dispatched: true },
    ]);
    renderApp("/settings/model-access", bridge);
    const row = await rowOf("conversation");
    const field = (await within(row).findByDisplayValue("retired-1")) as HTMLInputElement;
    expect(field.tagName).toBe("INPUT");
  });

  test("the planner fills the rows with its proposals; Save all stores each and continues past a failure", async () => {
    const bridge = routed(emptyNative(new FakeBridge()), ["extraction"]).answer("propose_routing", [
      { role: "conversation", model: "fast", reason: "quick replies" },
      { role: "extraction", model: "plain", reason: "" },
      { role: "drafting", model: "big", reason: "quality first" },
    ]);
    renderApp("/settings/model-access", bridge);
    const planner = await screen.findByTestId("planner");
    expect((within(planner).getByLabelText("Planner provider") as HTMLSelectElement).value).toBe("openai");
    expect((within(planner).getByLabelText("What matters most") as HTMLSelectElement).value).toBe("balanced");
    const suggest = within(planner).getByRole("button", { name: "Suggest models" });
    expect((suggest as HTMLButtonElement).disabled).toBe(true);
    const plannerModel = within(planner).getByLabelText("Planner model") as HTMLSelectElement;
    await waitFor(() => expect(plannerModel.disabled).toBe(false));
    await userEvent.selectOptions(plannerModel, "big");
    await userEvent.selectOptions(within(planner).getByLabelText("What matters most"), "budget");
    await userEvent.click(suggest);
    await within(await rowOf("drafting")).findByText("quality first");
    expect(bridge.callsOf("propose_routing")).toEqual([{ provider: "openai", model: "big", intent: "budget" }]);
    expect(bridge.callsOf("set_role_selection")).toEqual([]);

    await userEvent.click(within(planner).getByRole("button", { name: "Save all 3 jobs" }));
    await waitFor(() => expect(bridge.callsOf("set_role_selection")).toHaveLength(3));
    expect(bridge.callsOf("set_role_selection").map((call) => call.role)).toEqual([
      "conversation",
      "extraction",
      "drafting",
    ]);
    await screen.findByText("could not store extraction");
    // Every attempted job shows its stored routing again, the failed one too.
    await waitFor(() => expect(screen.queryByText("quality first")).toBeNull());
    expect(within(planner).queryByRole("button", { name: /^Save/ })).toBeNull();
    within(await rowOf("extraction")).getAllByText("Not set");
  });

  test("a proposal naming no route, and one that fails", async () => {
    const bridge = routed(emptyNative(new FakeBridge())).answer("propose_routing", []);
    renderApp("/settings/model-access", bridge);
    const planner = await screen.findByTestId("planner");
    const plannerModel = within(planner).getByLabelText("Planner model") as HTMLSelectElement;
    await waitFor(() => expect(plannerModel.disabled).toBe(false));
    await userEvent.selectOptions(plannerModel, "fast");
    await userEvent.click(within(planner).getByRole("button", { name: "Suggest models" }));
    await within(planner).findByText(/did not name any usable model/);

    bridge.fail("propose_routing", "could not reach openai: connection refused");
    await userEvent.click(within(planner).getByRole("button", { name: "Suggest models" }));
    await within(planner).findByText("Could not ask that model: could not reach openai: connection refused");
  });
});
