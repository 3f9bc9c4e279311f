import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, test } from "vitest";
import type { KeyStatus, ModelTier } from "../../lib/ipc";
import { FakeBridge } from "../../test/fake-bridge";
import { emptyNative, renderApp } from "../../test/render-app";

const providers = ["anthropic", "gemini", "openai", "fireworks"] as const;

function keys(statuses: Partial<Record<(typeof providers)[number], KeyStatus>>) {
  return providers.map((provider) => ({ provider, status: statuses[provider] ?? { status: "notSet" } }));
}

const row = (provider: string) => screen.findByTestId((_id, el) => el?.getAttribute("data-provider") === provider);

describe("model access", () => {
  test("loading, then the error alone when the settings cannot be read", async () => {
    let fail!: (reason: string) => void;
    const bridge = emptyNative(new FakeBridge()).answer(
      "get_deployment_settings",
      () => new Promise((_resolve, reject) => (fail = reject)),
    );
    renderApp("/settings/model-access", bridge);
    await screen.findByText("Loading your deployment settings…");
    fail("actor is dead — cannot send message");
    await screen.findByText("Could not read your deployment settings: actor is dead — cannot send message");
    expect(screen.queryByRole("radio")).toBeNull();
    expect(screen.queryByText("Provider keys")).toBeNull();
  });

  test("with no key anywhere: the three tiers, the privacy note, four unconfigured keys, no routing", async () => {
    renderApp("/settings/model-access", emptyNative(new FakeBridge()));
    const radios = await screen.findAllByRole("radio");
    expect(radios.map((radio) => radio.getAttribute("aria-label"))).toEqual([
      "Bring your own key",
      "We run it for you",
      "We run it for your firm",
    ]);
    expect((radios[0] as HTMLInputElement).checked).toBe(true);
    expect(screen.getAllByText("Not yet available")).toHaveLength(2);
    screen.getByText("Nothing reaches Pellarion's servers.");
    await waitFor(() => expect(screen.getAllByText("Not configured")).toHaveLength(4));
    expect(screen.getAllByTestId("key-row").map((el) => el.getAttribute("data-provider"))).toEqual([...providers]);
    expect(screen.queryByText("Route each job")).toBeNull();
  });

  test("choosing another tier stores it; choosing the stored one sends nothing", async () => {
    let tier: ModelTier = "desktopByok";
    const bridge = emptyNative(new FakeBridge())
      .answer("get_deployment_settings", () => ({ modelTier: tier, roleSelections: [], corpusMode: "none" }))
      .answer("set_model_tier", (args: { tier: ModelTier }) => {
        tier = args.tier;
        return null;
      });
    renderApp("/settings/model-access", bridge);
    await userEvent.click(await screen.findByRole("radio", { name: "Bring your own key" }));
    expect(bridge.callsOf("set_model_tier")).toEqual([]);
    await userEvent.click(screen.getByRole("radio", { name: "We run it for your firm" }));
    await screen.findByText("No provider key on this device");
    expect(bridge.callsOf("set_model_tier")).toEqual([{ tier: "serverManagedTeam" }]);
    screen.getByText(/inference runs inside your firm's own cloud tenant/);
    screen.getByText(/this option does not work yet/);
    expect(screen.queryByText("Provider keys")).toBeNull();
  });

  test("the key rows: environment, keychain and an unusable store", async () => {
    const bridge = emptyNative(new FakeBridge()).answer(
      "list_provider_key_states",
      keys({
        anthropic: { status: "set", source: "env" },
        gemini: { status: "set", source: "keychain" },
        openai: { status: "unavailable", detail: "no Secret Service answers" },
      }),
    );
    renderApp("/settings/model-access", bridge);
    const env = await row("anthropic");
    within(env).getByText("In use — set outside Pellarion");
    within(env).getByText(/This key was set outside Pellarion/);
    within(env).getByRole("button", { name: "Remove" });
    within(await row("gemini")).getByText("Saved in this computer's keychain.");
    const unavailable = await row("openai");
    within(unavailable).getByText("This computer will not let Pellarion store a key");
    within(unavailable).getByText("no Secret Service answers");
    expect((within(unavailable).getByLabelText("OpenAI API key") as HTMLInputElement).disabled).toBe(true);
    expect((within(unavailable).getByRole("button", { name: "Save key" }) as HTMLButtonElement).disabled).toBe(true);
    expect(within(unavailable).queryByRole("button", { name: "Remove" })).toBeNull();
  });

  test("a key is sent as typed; a refused one stays for correcting, a saved one leaves the page", async () => {
    let stored = false;
    const bridge = emptyNative(new FakeBridge())
      .answer("list_provider_key_states", () => keys(stored ? { openai: { status: "set", source: "keychain" } } : {}))
      .answer("set_provider_key", (args: { key: string }) => {
        if (args.key !== " sk-good ")
          return Promise.reject("key verification failed for provider: openai: Incorrect API key provided");
        stored = true;
        return null;
      });
    const { queryClient } = renderApp("/settings/model-access", bridge);
    const openai = await row("openai");
    const field = within(openai).getByLabelText("OpenAI API key") as HTMLInputElement;
    expect(field.type).toBe("password");
    expect(field.autocomplete).toBe("off");

    await userEvent.type(field, "sk-bad");
    await userEvent.click(within(openai).getByRole("button", { name: "Save key" }));
    await within(openai).findByText(
      "Couldn't save: key verification failed for provider: openai: Incorrect API key provided",
    );
    expect(field.value).toBe("sk-bad");

    // Enter in the field sends the key as the button does; the refusal goes
    // as the next attempt starts.
    await userEvent.clear(field);
    await userEvent.type(field, " sk-good {Enter}");
    await within(await row("openai")).findByText("In use — saved on this computer");
    await screen.findByText("Key saved");
    expect(bridge.callsOf("set_provider_key")).toEqual([
      { provider: "openai", key: "sk-bad" },
      { provider: "openai", key: " sk-good " },
    ]);
    expect(field.value).toBe("");
    expect(within(openai).queryByText(/Couldn't save/)).toBeNull();
    // No change in the cache still carries a key.
    await waitFor(() => expect(queryClient.getMutationCache().getAll()).toHaveLength(0));
    expect(document.body.innerHTML).not.toContain("sk-good");
  });

  test("removing asks once more, then deletes the stored key", async () => {
    let stored = true;
    const bridge = emptyNative(new FakeBridge())
      .answer("list_provider_key_states", () => keys(stored ? { gemini: { status: "set", source: "keychain" } } : {}))
      .answer("delete_provider_key", () => {
        stored = false;
        return null;
      });
    renderApp("/settings/model-access", bridge);
    const gemini = await row("gemini");
    await userEvent.click(within(gemini).getByRole("button", { name: "Remove" }));
    expect(bridge.callsOf("delete_provider_key")).toEqual([]);
    await userEvent.click(within(gemini).getByRole("button", { name: "Confirm removal?" }));
    await within(await row("gemini")).findByText("Not configured");
    expect(bridge.callsOf("delete_provider_key")).toEqual([{ provider: "gemini" }]);
  });
});
