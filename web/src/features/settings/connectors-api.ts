import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { connectorsApi } from "../../lib/ipc";
import { queryKeys } from "../../lib/query/keys";
import { useChange } from "../../lib/query/use-change";

const connectorsKey = [queryKeys.connectors()];

export function useConnectors() {
  return useQuery({ queryKey: queryKeys.connectors(), queryFn: connectorsApi.listConnectors });
}

export function useAddConnector() {
  return useChange(
    ({ name, url, tokenHeader }: { name: string; url: string; tokenHeader: string | null }) =>
      connectorsApi.addConnector(name, url, tokenHeader),
    connectorsKey,
  );
}

export function useRemoveConnector() {
  return useChange(connectorsApi.removeConnector, connectorsKey);
}

export function useSetConnectorEnabled() {
  return useChange(
    ({ name, enabled }: { name: string; enabled: boolean }) => connectorsApi.setConnectorEnabled(name, enabled),
    connectorsKey,
  );
}

// A token must not outlive its sending in the page: the change is dropped
// from the cache as soon as nothing watches it (callers reset it once it
// settles), so its arguments go with it.
export function useSetConnectorToken() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ name, token }: { name: string; token: string }) => connectorsApi.setConnectorToken(name, token),
    gcTime: 0,
    onSuccess: () => void client.invalidateQueries({ queryKey: queryKeys.connectors() }),
  });
}

export function useDeleteConnectorToken() {
  return useChange(connectorsApi.deleteConnectorToken, connectorsKey);
}

// The tool list is the change's own result, never cached.
export function useListConnectorTools() {
  return useChange(connectorsApi.listConnectorTools, []);
}
