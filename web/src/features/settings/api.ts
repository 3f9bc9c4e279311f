import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { settingsApi, type ModelRole, type ProviderSelection, type RoutingIntent } from "../../lib/ipc";
import { queryKeys } from "../../lib/query/keys";
import { useChange } from "../../lib/query/use-change";

// Model lists change rarely and each fetch asks the provider over the network.
const providerModelsFreshMs = 300_000;

export function useDeploymentSettings() {
  return useQuery({ queryKey: queryKeys.deploymentSettings(), queryFn: settingsApi.getDeploymentSettings });
}

export function useProviderKeyStates() {
  return useQuery({ queryKey: queryKeys.providerKeyStates(), queryFn: settingsApi.listProviderKeyStates });
}

export function useSetModelTier() {
  return useChange(settingsApi.setModelTier, [queryKeys.system(), queryKeys.deploymentSettings()]);
}

export function useSetCorpusMode() {
  return useChange(settingsApi.setCorpusMode, [queryKeys.system(), queryKeys.deploymentSettings()]);
}

// A key must not outlive its sending in the page: the change is dropped from
// the cache as soon as nothing watches it, so its arguments go with it
// (callers reset it once it settles).
export function useSetProviderKey() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ provider, key }: { provider: string; key: string }) => settingsApi.setProviderKey(provider, key),
    gcTime: 0,
    onSuccess: () => {
      for (const queryKey of [queryKeys.providerKeyStates(), queryKeys.system()]) {
        void client.invalidateQueries({ queryKey });
      }
    },
  });
}

export function useDeleteProviderKey() {
  return useChange(settingsApi.deleteProviderKey, [queryKeys.providerKeyStates(), queryKeys.system()]);
}

export function useModelRoles() {
  return useQuery({ queryKey: queryKeys.modelRoles(), queryFn: settingsApi.listModelRoles });
}

// The system status says whether the chat job is routed (the readiness
// banner reads it), so a routing change refreshes it at once rather than at
// its next poll.
export function useSetRoleSelection() {
  return useChange(
    ({ role, selection }: { role: ModelRole; selection: ProviderSelection | null }) =>
      settingsApi.setRoleSelection(role, selection),
    [queryKeys.modelRoles(), queryKeys.system()],
  );
}

// A missing or refused key should show at once, so no retries.
export function useProviderModels(provider: string) {
  return useQuery({
    queryKey: queryKeys.providerModels(provider),
    queryFn: () => settingsApi.listProviderModels(provider),
    enabled: provider !== "",
    retry: false,
    staleTime: providerModelsFreshMs,
  });
}

export function useProposeRouting() {
  return useChange(
    ({ provider, model, intent }: { provider: string; model: string; intent: RoutingIntent }) =>
      settingsApi.proposeRouting(provider, model, intent),
    [],
  );
}
