import { invoke } from "./bridge";
import { createChatApi } from "./api/chat";
import { createConnectorsApi } from "./api/connectors";
import { createDocumentsApi } from "./api/documents";
import { createDraftsApi } from "./api/drafts";
import { createFilesApi } from "./api/files";
import type { Invoke } from "./api/invoke";
import { createMattersApi } from "./api/matters";
import { createReviewApi } from "./api/review";
import { createSettingsApi } from "./api/settings";
import { createSystemApi } from "./api/system";
import { createTabularApi } from "./api/tabular";
import { createUpdatesApi } from "./api/updates";
import { createWorkflowsApi } from "./api/workflows";

// The twelve command families over one invoke function. The client keeps no
// state: calls run concurrently and resolve in any order.
export function createClient(invoke: Invoke) {
  return {
    mattersApi: createMattersApi(invoke),
    filesApi: createFilesApi(invoke),
    documentsApi: createDocumentsApi(invoke),
    chatApi: createChatApi(invoke),
    connectorsApi: createConnectorsApi(invoke),
    draftsApi: createDraftsApi(invoke),
    reviewApi: createReviewApi(invoke),
    settingsApi: createSettingsApi(invoke),
    systemApi: createSystemApi(invoke),
    tabularApi: createTabularApi(invoke),
    updatesApi: createUpdatesApi(invoke),
    workflowsApi: createWorkflowsApi(invoke),
  };
}

export type Client = ReturnType<typeof createClient>;

// The client the screens import, bound to whichever bridge is set.
export const {
  mattersApi,
  filesApi,
  documentsApi,
  chatApi,
  connectorsApi,
  draftsApi,
  reviewApi,
  settingsApi,
  systemApi,
  tabularApi,
  updatesApi,
  workflowsApi,
} = createClient(invoke);
