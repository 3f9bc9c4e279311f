import { MutationCache, QueryClient } from "@tanstack/react-query";
import { errorText } from "../error-text";

// The cache's own number of retries of a failed read.
const readRetries = 3;

// An answer that asking again cannot change: a command this build does not
// have, or arguments the native side refused. Retrying those only keeps a
// screen blank for the length of the waits.
export function neverSucceeds(error: unknown): boolean {
  const text = errorText(error, "");
  return /^Command \S+ not found$/.test(text) || text.startsWith("invalid args `");
}

// How long a read that a route starts with its navigation (app/router.tsx)
// counts as fresh for that route's screen: long enough for the screen's code
// to load and take the answer rather than ask for megabytes again. Every
// change still marks it stale at once, as it does any read.
export const routeReadFreshMs = 2000;

// The one query cache. Its defaults are the cache's own (stale at once, three
// retries with doubling waits, unused data dropped after five minutes, changes
// not retried), except that a failure that can never succeed is not retried
// and all data is local: nothing waits for the network. Every failed change
// goes to `onChangeFailed`, whatever screen made it.
export function createQueryClient(onChangeFailed: (error: unknown) => void): QueryClient {
  return new QueryClient({
    mutationCache: new MutationCache({ onError: (error) => onChangeFailed(error) }),
    defaultOptions: {
      queries: {
        networkMode: "always",
        retry: (failureCount, error) => failureCount < readRetries && !neverSucceeds(error),
      },
      mutations: { networkMode: "always" },
    },
  });
}
