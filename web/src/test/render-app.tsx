import { createMemoryHistory } from "@tanstack/react-router";
import { render } from "@testing-library/react";
import { App } from "../app/app";
import { showChangeFailure } from "../components/ui/change-failure";
import { createAppRouter } from "../app/router";
import "../i18n";
import { setBridge } from "../lib/ipc/bridge";
import { createQueryClient } from "../lib/query/query-client";
import type { FakeBridge } from "./fake-bridge";

// A query cache like the application's, without the waits between retries.
export function testQueryClient() {
  const client = createQueryClient(showChangeFailure);
  client.setDefaultOptions({
    queries: { ...client.getDefaultOptions().queries, retry: false },
    mutations: client.getDefaultOptions().mutations,
  });
  return client;
}

// The whole page at `path`, over a scripted native side.
export function renderApp(path: string, bridge: FakeBridge) {
  setBridge(bridge);
  const queryClient = testQueryClient();
  const router = createAppRouter(queryClient, createMemoryHistory({ initialEntries: [path] }));
  const view = render(<App queryClient={queryClient} router={router} />);
  return { ...view, router, queryClient };
}

// A native side with an empty data folder: no matters, no keys, no route,
// no drafts, default settings, nothing recorded.
export function emptyNative(bridge: FakeBridge): FakeBridge {
  return bridge
    .answer("list_matters", [])
    .answer("list_provider_key_states", [
      { provider: "anthropic", status: { status: "notSet" } },
      { provider: "gemini", status: { status: "notSet" } },
      { provider: "openai", status: { status: "notSet" } },
      { provider: "fireworks", status: { status: "notSet" } },
    ])
    .answer("get_system_status", {
      storage: { readable: true, matters: 0, documents: 0, drafts: 0, tables: 0, workflows: 0, events: 0 },
      ai: { tier: "desktopByok", keyPresent: false, ready: false, simulated: false },
      version: "0.1.0",
    })
    .answer("get_deployment_settings", { modelTier: "desktopByok", roleSelections: [], corpusMode: "none" })
    .answer("list_model_roles", [])
    .answer("list_activity", [])
    .answer("list_drafts", []);
}
