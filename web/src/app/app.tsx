import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { RouterProvider } from "@tanstack/react-router";
import { Toaster } from "sonner";
import type { AppRouter } from "./router";

// The page: the query cache around the router, and beside the router the
// toast area (top right, four seconds, three at most, light in both themes).
export function App({ queryClient, router }: { queryClient: QueryClient; router: AppRouter }) {
  return (
    <QueryClientProvider client={queryClient}>
      <RouterProvider router={router} />
      <Toaster position="top-right" duration={4000} visibleToasts={3} theme="light" richColors />
    </QueryClientProvider>
  );
}
