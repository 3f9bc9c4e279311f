import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./app/app";
import { showChangeFailure } from "./components/ui/change-failure";
import { releaseWhileKept } from "./app/kept-page";
import { createAppRouter } from "./app/router";
import "./i18n";
import { createWebkitBridge, setBridge, type WebkitWindow } from "./lib/ipc";
import { createQueryClient } from "./lib/query/query-client";
import "./styles.css";

// Start-up, in order: the bridge to the native shell, the texts (initialised
// on import), the query cache, the router, then the page.
setBridge(createWebkitBridge(window as WebkitWindow));
const queryClient = createQueryClient(showChangeFailure);
const router = createAppRouter(queryClient);

releaseWhileKept(
  window,
  () => {
    const root = createRoot(document.getElementById("root")!);
    root.render(
      <StrictMode>
        <App queryClient={queryClient} router={router} />
      </StrictMode>,
    );
    return () => root.unmount();
  },
  () => queryClient.clear(),
);
