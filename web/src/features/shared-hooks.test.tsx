import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { act, renderHook, screen, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { Toaster } from "sonner";
import { describe, expect, test } from "vitest";
import { showChangeFailure } from "../components/ui/change-failure";
import "../i18n";
import { setBridge } from "../lib/ipc";
import { createQueryClient } from "../lib/query/query-client";
import { FakeBridge } from "../test/fake-bridge";
import { emptyNative, testQueryClient } from "../test/render-app";
import { useCloseMatter, useEditMatter, useMatter, useMatters } from "./matters/api";
import { useProviderKeyStates, useProviderModels, useSetProviderKey } from "./settings/api";
import { useSystemStatus } from "./system/api";

function wrapperFor(client: QueryClient) {
  return ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>
      {children}
      <Toaster />
    </QueryClientProvider>
  );
}

function setup(bridge: FakeBridge, client = testQueryClient()) {
  setBridge(bridge);
  return wrapperFor(client);
}

const details = { title: "New title", client: "Acme", governingLaw: "IN" as const, jurisdictions: ["IN" as const] };

describe("shared hooks", () => {
  test("a matter edit refetches both the list and the open matter", async () => {
    const bridge = emptyNative(new FakeBridge()).answer("get_matter", {}).answer("edit_matter", null);
    const { result } = renderHook(() => ({ list: useMatters(), one: useMatter("m1"), edit: useEditMatter("m1") }), {
      wrapper: setup(bridge),
    });
    await waitFor(() => expect(result.current.one.isSuccess && result.current.list.isSuccess).toBe(true));
    await act(() => result.current.edit.mutateAsync(details));
    await waitFor(() => expect(bridge.callsOf("get_matter")).toHaveLength(2));
    expect(bridge.callsOf("list_matters")).toHaveLength(2);
    expect(bridge.callsOf("edit_matter")).toEqual([{ matterId: "m1", details }]);
  });

  test("a saved key refetches the key states and the system status", async () => {
    const bridge = emptyNative(new FakeBridge()).answer("set_provider_key", null);
    const { result } = renderHook(
      () => ({ keys: useProviderKeyStates(), status: useSystemStatus(), save: useSetProviderKey() }),
      { wrapper: setup(bridge) },
    );
    await waitFor(() => expect(result.current.keys.isSuccess && result.current.status.isSuccess).toBe(true));
    await act(() => result.current.save.mutateAsync({ provider: "openai", key: " sk-1 " }));
    await waitFor(() => expect(bridge.callsOf("get_system_status")).toHaveLength(2));
    expect(bridge.callsOf("list_provider_key_states")).toHaveLength(2);
    expect(bridge.callsOf("set_provider_key")).toEqual([{ provider: "openai", key: " sk-1 " }]);
  });

  test.each([
    ["the native text", "cannot close a matter that does not exist", "cannot close a matter that does not exist"],
    ["an empty text", "", "Something went wrong"],
  ])("a failed change shows %s as an error toast and invalidates nothing", async (_case, message, toast) => {
    const bridge = emptyNative(new FakeBridge()).fail("close_matter", message);
    const { result } = renderHook(() => ({ list: useMatters(), close: useCloseMatter() }), {
      wrapper: setup(bridge, createQueryClient(showChangeFailure)),
    });
    await waitFor(() => expect(result.current.list.isSuccess).toBe(true));
    await act(() => result.current.close.mutateAsync("m1").catch(() => undefined));
    await screen.findByText(toast);
    expect(bridge.callsOf("list_matters")).toHaveLength(1);
    expect(bridge.callsOf("close_matter")).toHaveLength(1);
  });

  test("a change failing in the front end shows the error's message", async () => {
    const { result } = renderHook(() => useCloseMatter(), { wrapper: setup(new FakeBridge()) });
    await act(() => result.current.mutateAsync("m1").catch(() => undefined));
    await screen.findByText("no answer scripted for close_matter");
  });

  test("the model list of no provider sends nothing; a failed one is not retried", async () => {
    const bridge = new FakeBridge().fail("list_provider_models", "No API key for openai.");
    const client = createQueryClient(showChangeFailure); // the application's retries
    const { result, rerender } = renderHook(({ provider }) => useProviderModels(provider), {
      initialProps: { provider: "" },
      wrapper: setup(bridge, client),
    });
    expect(result.current.isError).toBe(false);
    expect(bridge.calls).toEqual([]);
    rerender({ provider: "openai" });
    await waitFor(() => expect(result.current.error).toBe("No API key for openai."));
    expect(bridge.callsOf("list_provider_models")).toEqual([{ provider: "openai" }]);
  });
});
