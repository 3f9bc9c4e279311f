// @vitest-environment node
import { expect, test } from "vitest";
import type { AiStatus, ProviderKeyState } from "../lib/ipc";
import { readiness } from "./readiness";

const ai = (over: Partial<AiStatus>): AiStatus => ({
  tier: "desktopByok",
  provider: "openai",
  keyPresent: false,
  ready: false,
  simulated: false,
  ...over,
});
const set = (provider: string): ProviderKeyState => ({ provider, status: { status: "set", source: "keychain" } });
const notSet = (provider: string): ProviderKeyState => ({ provider, status: { status: "notSet" } });
const unavailable = (provider: string): ProviderKeyState => ({
  provider,
  status: { status: "unavailable", detail: "no store" },
});

test.each([
  ["no status yet", undefined, [], undefined],
  ["a hosted tier", ai({ tier: "serverManagedSingle", provider: undefined }), [], undefined],
  [
    "no route, even with a key stored",
    ai({ provider: undefined, keyPresent: false }),
    [set("anthropic")],
    { form: "unrouted" },
  ],
  ["the routed provider's key present", ai({ keyPresent: true }), [set("openai")], undefined],
  [
    "a key only for another provider",
    ai({}),
    [set("anthropic"), notSet("openai")],
    { form: "wrongProvider", provider: "openai" },
  ],
  ["no key at all", ai({}), [notSet("anthropic"), notSet("openai")], { form: "noKey" }],
  ["a store that cannot be used", ai({}), [unavailable("anthropic")], { form: "noKey" }],
  ["key states not read yet", ai({}), undefined, { form: "noKey" }],
])("%s", (_case, status, keyStates, expected) => {
  expect(readiness(status, keyStates)).toEqual(expected);
});
