import type { QueryClient } from "@tanstack/react-query";
import {
  createRootRouteWithContext,
  createRoute,
  createRouter,
  DefaultGlobalNotFound,
  ErrorComponent,
  lazyRouteComponent,
  redirect,
  type RouterHistory,
} from "@tanstack/react-router";
import { matterDocumentsQuery, matterFilesQuery } from "../features/documents/api";
import { validateDocumentSearch } from "../features/documents/document-search";
import { mattersQuery } from "../features/matters/api";
import { routeReadFreshMs } from "../lib/query/query-client";
import { AppShell } from "./app-shell";

// The route tree. Every screen's code is loaded on its first visit, but the
// roster's, which the first screen fetches while it decides whether to go
// there; the frame (AppShell) is loaded with the page. A path that matches
// nothing shows the router's "Not Found", and a screen that fails to load or
// render is replaced by the router's error box while the frame stays usable.
//
// The screens whose reads run to megabytes (the roster, a data room's
// Documents tab) start them in their route's loader, with the navigation:
// meanwhile the screen's code and the frame around it load, and the screen's
// own queries then find the reads under way instead of asking again. The
// loaders do not wait for them: each screen shows its own loading state.

interface RouterContext {
  queryClient: QueryClient;
}

const rootRoute = createRootRouteWithContext<RouterContext>()({ component: AppShell });

const IndexRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/",
  component: lazyRouteComponent(() => import("./index-screen")),
});

const mattersRoute = createRoute({ getParentRoute: () => rootRoute, path: "matters" });

const MattersIndexRoute = createRoute({
  getParentRoute: () => mattersRoute,
  path: "/",
  // The first screen reads the roster to decide where to go, and comes here
  // at once when it holds matters: that read is taken rather than asking for
  // the whole roster again while the screen is being built.
  loader: ({ context }) => {
    void context.queryClient.prefetchQuery({ ...mattersQuery(), staleTime: routeReadFreshMs });
  },
  component: lazyRouteComponent(() => import("../features/matters/matters-list-screen")),
});

const MattersMatterIdRoute = createRoute({
  getParentRoute: () => mattersRoute,
  path: "$matterId",
  component: lazyRouteComponent(() => import("../features/matters/matter-layout")),
});

const MattersMatterIdIndexRoute = createRoute({
  getParentRoute: () => MattersMatterIdRoute,
  path: "/",
  component: lazyRouteComponent(() => import("../features/matters/matter-overview-screen")),
});

const documentsRoute = createRoute({ getParentRoute: () => MattersMatterIdRoute, path: "documents" });

const MattersMatterIdDocumentsIndexRoute = createRoute({
  getParentRoute: () => documentsRoute,
  path: "/",
  loader: ({ context, params }) => {
    void context.queryClient.prefetchQuery(matterDocumentsQuery(params.matterId));
    void context.queryClient.prefetchQuery(matterFilesQuery(params.matterId));
  },
  component: lazyRouteComponent(() => import("../features/documents/documents-screen")),
});

const MattersMatterIdDocumentsDocumentIdRoute = createRoute({
  getParentRoute: () => documentsRoute,
  path: "$documentId",
  validateSearch: validateDocumentSearch,
  component: lazyRouteComponent(() => import("../features/documents/document-viewer-screen")),
});

const MattersMatterIdChatRoute = createRoute({
  getParentRoute: () => MattersMatterIdRoute,
  path: "chat",
  component: lazyRouteComponent(() => import("../features/chat/chat-screen")),
});

const MattersMatterIdReviewsRoute = createRoute({
  getParentRoute: () => MattersMatterIdRoute,
  path: "reviews",
  component: lazyRouteComponent(() => import("../features/review/review-screen")),
});

const tablesRoute = createRoute({ getParentRoute: () => MattersMatterIdRoute, path: "tables" });

const MattersMatterIdTablesIndexRoute = createRoute({
  getParentRoute: () => tablesRoute,
  path: "/",
  component: lazyRouteComponent(() => import("../features/tables/tables-screen")),
});

const MattersMatterIdTablesTableIdRoute = createRoute({
  getParentRoute: () => tablesRoute,
  path: "$tableId",
  component: lazyRouteComponent(() => import("../features/tables/table-screen")),
});

const draftsRoute = createRoute({ getParentRoute: () => MattersMatterIdRoute, path: "drafts" });

const MattersMatterIdDraftsIndexRoute = createRoute({
  getParentRoute: () => draftsRoute,
  path: "/",
  component: lazyRouteComponent(() => import("../features/drafts/drafts-screen")),
});

const MattersMatterIdDraftsDraftIdRoute = createRoute({
  getParentRoute: () => draftsRoute,
  path: "$draftId",
  component: lazyRouteComponent(() => import("../features/drafts/draft-screen")),
});

const MattersMatterIdSettingsRoute = createRoute({
  getParentRoute: () => MattersMatterIdRoute,
  path: "settings",
  component: lazyRouteComponent(() => import("../features/matters/matter-settings-screen")),
});

const workflowsRoute = createRoute({ getParentRoute: () => rootRoute, path: "workflows" });

const WorkflowsIndexRoute = createRoute({
  getParentRoute: () => workflowsRoute,
  path: "/",
  component: lazyRouteComponent(() => import("../features/playbooks/playbooks-screen")),
});

const SettingsRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "settings",
  component: lazyRouteComponent(() => import("../features/settings/settings-layout")),
});

const SettingsIndexRoute = createRoute({
  getParentRoute: () => SettingsRoute,
  path: "/",
  beforeLoad: () => {
    throw redirect({ to: "/settings/model-access", replace: true });
  },
});

const SettingsModelAccessRoute = createRoute({
  getParentRoute: () => SettingsRoute,
  path: "model-access",
  component: lazyRouteComponent(() => import("../features/settings/model-access-screen")),
});

const SettingsCorpusRoute = createRoute({
  getParentRoute: () => SettingsRoute,
  path: "corpus",
  component: lazyRouteComponent(() => import("../features/settings/corpus-screen")),
});

const SettingsPrivacyRoute = createRoute({
  getParentRoute: () => SettingsRoute,
  path: "privacy",
  component: lazyRouteComponent(() => import("../features/settings/privacy-screen")),
});

const SettingsStatusRoute = createRoute({
  getParentRoute: () => SettingsRoute,
  path: "status",
  component: lazyRouteComponent(() => import("../features/settings/status-screen")),
});

const SettingsActivityRoute = createRoute({
  getParentRoute: () => SettingsRoute,
  path: "activity",
  component: lazyRouteComponent(() => import("../features/settings/activity-screen")),
});

export const routeTree = rootRoute.addChildren([
  IndexRoute,
  mattersRoute.addChildren([
    MattersIndexRoute,
    MattersMatterIdRoute.addChildren([
      MattersMatterIdIndexRoute,
      documentsRoute.addChildren([MattersMatterIdDocumentsIndexRoute, MattersMatterIdDocumentsDocumentIdRoute]),
      MattersMatterIdChatRoute,
      MattersMatterIdReviewsRoute,
      tablesRoute.addChildren([MattersMatterIdTablesIndexRoute, MattersMatterIdTablesTableIdRoute]),
      draftsRoute.addChildren([MattersMatterIdDraftsIndexRoute, MattersMatterIdDraftsDraftIdRoute]),
      MattersMatterIdSettingsRoute,
    ]),
  ]),
  workflowsRoute.addChildren([WorkflowsIndexRoute]),
  SettingsRoute.addChildren([
    SettingsIndexRoute,
    SettingsModelAccessRoute,
    SettingsCorpusRoute,
    SettingsPrivacyRoute,
    SettingsStatusRoute,
    SettingsActivityRoute,
  ]),
]);

// `history` is the browser's address unless a test passes one of its own.
export function createAppRouter(queryClient: QueryClient, history?: RouterHistory) {
  return createRouter({
    routeTree,
    history,
    context: { queryClient },
    // Each screen gets its own error boundary, so a failing screen leaves the
    // frame around it usable.
    defaultErrorComponent: ErrorComponent,
    defaultNotFoundComponent: DefaultGlobalNotFound,
  });
}

export type AppRouter = ReturnType<typeof createAppRouter>;

declare module "@tanstack/react-router" {
  interface Register {
    router: AppRouter;
  }
}
