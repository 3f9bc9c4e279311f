import { useMutation, useQueryClient, type QueryKey } from "@tanstack/react-query";

// A change over one command wrapper. When it succeeds the keys in
// `invalidates` are marked stale by prefix, which refetches at once those a
// mounted screen uses; when it fails nothing is invalidated and the cache's
// change-failure handler shows the error (the caller still receives it).
export function useChange<TArg, TResult>(run: (arg: TArg) => Promise<TResult>, invalidates: readonly QueryKey[]) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: run,
    onSuccess: () => {
      for (const queryKey of invalidates) void client.invalidateQueries({ queryKey });
    },
  });
}
