import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, test } from "vitest";
import { FakeBridge } from "../../test/fake-bridge";
import { emptyNative, renderApp } from "../../test/render-app";

const keys = (openai: "set" | "notSet" | "unavailable") =>
  ["anthropic", "gemini", "openai", "fireworks"].map((provider) => ({
    provider,
    status:
      provider !== "openai" || openai === "notSet"
        ? { status: "notSet" }
        : openai === "set"
          ? { status: "set", source: "keychain" }
          : { status: "unavailable", detail: "locked" },
  }));

describe("first-run screen", () => {
  test("each console opens outside the window, named by the first word of its line", async () => {
    const bridge = emptyNative(new FakeBridge()).answer("plugin:opener|open_url", null);
    renderApp("/", bridge);
    await screen.findByText("One thing has to run elsewhere");
    const buttons = screen.getAllByRole("button", { name: /^Open .* console$/ });
    expect(buttons.map((b) => b.textContent)).toEqual([
      "Open Claude console",
      "Open GPT console",
      "Open Gemini console",
      "Open Open-weight console",
    ]);
    await userEvent.click(buttons[3]);
    const opened = bridge.callsOf("plugin:opener|open_url").map((args) => new URL(args.url as string).pathname);
    expect(opened).toEqual(["/account/api-keys"]);
    screen.getByText("One thing has to run elsewhere");
  });

  test("an unusable key store still shows the screen, with that key's field disabled", async () => {
    renderApp("/", emptyNative(new FakeBridge()).answer("list_provider_key_states", keys("unavailable")));
    const row = await screen.findByTestId((_id, el) => el?.getAttribute("data-provider") === "openai");
    expect((within(row).getByLabelText("OpenAI API key") as HTMLInputElement).disabled).toBe(true);
  });

  test("a key saved here moves on to the matters", async () => {
    let stored = false;
    const bridge = emptyNative(new FakeBridge())
      .answer("list_provider_key_states", () => keys(stored ? "set" : "notSet"))
      .answer("set_provider_key", () => {
        stored = true;
        return null;
      });
    const { router } = renderApp("/", bridge);
    const field = await screen.findByLabelText("OpenAI API key");
    await userEvent.type(field, "sk-1");
    await userEvent.click(within(field.closest("li")!).getByRole("button", { name: "Save key" }));
    await waitFor(() => expect(router.state.location.pathname).toBe("/matters"));
  });
});
