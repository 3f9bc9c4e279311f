import { MutationCache, QueryClient } from "@tanstack/react-query";

// The one query cache. Its defaults are the cache's own (stale at once, three
// retries with doubling waits, unused data dropped after five minutes, changes
// not retried), except that all data is local: nothing waits for the network.
// Every failed change goes to `onChangeFailed`, whatever screen made it.
export function createQueryClient(onChangeFailed: (error: unknown) => void): QueryClient {
  return new QueryClient({
    mutationCache: new MutationCache({ onError: (error) => onChangeFailed(error) }),
    defaultOptions: {
      queries: { networkMode: "always" },
      mutations: { networkMode: "always" },
    },
  });
}
