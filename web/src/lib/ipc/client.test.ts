// @vitest-environment node
import { describe, expect, test } from "vitest";
import { createClient, type Client } from "./client";
import { commandNames } from "./command-names";

const matter = { title: "T", client: "C", governingLaw: "IN", jurisdictions: ["IN"] } as const;
const column = { id: "c1", name: "Date", prompt: "When?", format: "date" } as const;

// One row per wrapper: the call a screen makes, and the exact command and
// argument object that must reach the native side.
const rows: [string, (c: Client) => Promise<unknown>, string, Record<string, unknown>][] = [
  ["listMatters", (c) => c.mattersApi.listMatters(), "list_matters", {}],
  ["getMatter", (c) => c.mattersApi.getMatter("m1"), "get_matter", { matterId: "m1" }],
  [
    "createMatter",
    (c) => c.mattersApi.createMatter({ ...matter, jurisdictions: ["IN"] }),
    "create_matter",
    { new: matter },
  ],
  [
    "editMatter",
    (c) => c.mattersApi.editMatter("m1", { ...matter, jurisdictions: ["IN"] }),
    "edit_matter",
    { matterId: "m1", details: matter },
  ],
  ["closeMatter", (c) => c.mattersApi.closeMatter("m1"), "close_matter", { matterId: "m1" }],
  ["reopenMatter", (c) => c.mattersApi.reopenMatter("m1"), "reopen_matter", { matterId: "m1" }],
  ["deleteMatter", (c) => c.mattersApi.deleteMatter("m1"), "delete_matter", { matterId: "m1" }],
  [
    "trustMatterDirectory",
    (c) => c.filesApi.trustMatterDirectory("m1", "/x"),
    "trust_matter_directory",
    { matterId: "m1", path: "/x" },
  ],
  ["listMatterFiles", (c) => c.filesApi.listMatterFiles("m1"), "list_matter_files", { matterId: "m1" }],
  ["listDocuments", (c) => c.documentsApi.listDocuments("m1"), "list_documents", { matterId: "m1" }],
  ["getDocument", (c) => c.documentsApi.getDocument("d1"), "get_document", { documentId: "d1" }],
  [
    "attachDocument",
    (c) => c.documentsApi.attachDocument("m1", "a.pdf"),
    "attach_document",
    { matterId: "m1", sourcePath: "a.pdf" },
  ],
  ["attachAllDocuments", (c) => c.documentsApi.attachAllDocuments("m1"), "attach_all_documents", { matterId: "m1" }],
  ["detachDocument", (c) => c.documentsApi.detachDocument("d1"), "detach_document", { documentId: "d1" }],
  ["extractDocument", (c) => c.documentsApi.extractDocument("d1"), "extract_document", { documentId: "d1" }],
  ["ocrDocument", (c) => c.documentsApi.ocrDocument("d1"), "ocr_document", { documentId: "d1" }],
  ["readDocumentBytes", (c) => c.documentsApi.readDocumentBytes("d1"), "read_document_bytes", { documentId: "d1" }],
  ["findInRuns", (c) => c.documentsApi.findInRuns(["a", "b"], "x"), "find_in_runs", { runs: ["a", "b"], needle: "x" }],
  [
    "locateQuoteInRuns",
    (c) => c.documentsApi.locateQuoteInRuns(["a"], "q"),
    "locate_quote_in_runs",
    { runs: ["a"], quote: "q" },
  ],
  ["getChatThread", (c) => c.chatApi.getChatThread("m1"), "get_chat_thread", { matterId: "m1" }],
  [
    "sendChatMessage",
    (c) => c.chatApi.sendChatMessage("m1", "  hi there \n"),
    "send_chat_message",
    { matterId: "m1", content: "hi there" },
  ],
  ["getChatScope", (c) => c.chatApi.getChatScope({ matterId: "m1" }), "get_chat_scope", { matterId: "m1" }],
  [
    "setChatScope",
    (c) => c.chatApi.setChatScope({ matterId: "m1", documentIds: ["d1"] }),
    "set_chat_scope",
    { matterId: "m1", documentIds: ["d1"] },
  ],
  ["listConnectors", (c) => c.connectorsApi.listConnectors(), "list_connectors", {}],
  [
    "addConnector",
    (c) => c.connectorsApi.addConnector("dms", "https://x"),
    "add_connector",
    { name: "dms", url: "https://x", tokenHeader: null },
  ],
  ["removeConnector", (c) => c.connectorsApi.removeConnector("dms"), "remove_connector", { name: "dms" }],
  [
    "setConnectorEnabled",
    (c) => c.connectorsApi.setConnectorEnabled("dms", false),
    "set_connector_enabled",
    { name: "dms", enabled: false },
  ],
  [
    "setConnectorToken",
    (c) => c.connectorsApi.setConnectorToken("dms", "t"),
    "set_connector_token",
    { name: "dms", token: "t" },
  ],
  [
    "deleteConnectorToken",
    (c) => c.connectorsApi.deleteConnectorToken("dms"),
    "delete_connector_token",
    { name: "dms" },
  ],
  ["listConnectorTools", (c) => c.connectorsApi.listConnectorTools("dms"), "list_connector_tools", { name: "dms" }],
  ["listDrafts", (c) => c.draftsApi.listDrafts("m1"), "list_drafts", { matterId: "m1" }],
  ["getDraftView", (c) => c.draftsApi.getDraftView("r1"), "get_draft_view", { draftId: "r1" }],
  ["createDraft", (c) => c.draftsApi.createDraft("m1", "SPA"), "create_draft", { matterId: "m1", title: "SPA" }],
  ["setDraftBrief", (c) => c.draftsApi.setDraftBrief("r1", "b"), "set_draft_brief", { draftId: "r1", brief: "b" }],
  [
    "addSection",
    (c) => c.draftsApi.addSection("r1", "t", "b"),
    "add_section",
    { draftId: "r1", title: "t", brief: "b" },
  ],
  [
    "editSection",
    (c) => c.draftsApi.editSection("r1", "s1", "t", "b"),
    "edit_section",
    { draftId: "r1", sectionId: "s1", title: "t", brief: "b" },
  ],
  [
    "editSectionText",
    (c) => c.draftsApi.editSectionText("r1", "s1", "x"),
    "edit_section_text",
    { draftId: "r1", sectionId: "s1", text: "x" },
  ],
  ["removeSection", (c) => c.draftsApi.removeSection("r1", "s1"), "remove_section", { draftId: "r1", sectionId: "s1" }],
  ["deleteDraft", (c) => c.draftsApi.deleteDraft("r1"), "delete_draft", { draftId: "r1" }],
  ["runDraft", (c) => c.draftsApi.runDraft("r1"), "run_draft", { draftId: "r1" }],
  ["renderDraft", (c) => c.draftsApi.renderDraft("r1"), "render_draft", { draftId: "r1" }],
  ["exportDraft", (c) => c.draftsApi.exportDraft("r1", "/o.docx"), "export_draft", { draftId: "r1", path: "/o.docx" }],
  ["listReviewRows", (c) => c.reviewApi.listReviewRows("m1"), "list_review_rows", { matterId: "m1" }],
  ["getDeploymentSettings", (c) => c.settingsApi.getDeploymentSettings(), "get_deployment_settings", {}],
  [
    "setModelTier",
    (c) => c.settingsApi.setModelTier("serverManagedTeam"),
    "set_model_tier",
    { tier: "serverManagedTeam" },
  ],
  [
    "setProviderSelection",
    (c) => c.settingsApi.setProviderSelection({ provider: "openai", model: "m" }),
    "set_provider_selection",
    { selection: { provider: "openai", model: "m" } },
  ],
  ["setCorpusMode", (c) => c.settingsApi.setCorpusMode("none"), "set_corpus_mode", { mode: "none" }],
  [
    "setRoleSelection",
    (c) => c.settingsApi.setRoleSelection("drafting", null),
    "set_role_selection",
    { role: "drafting", selection: null },
  ],
  ["listModelRoles", (c) => c.settingsApi.listModelRoles(), "list_model_roles", {}],
  [
    "listProviderModels",
    (c) => c.settingsApi.listProviderModels("gemini"),
    "list_provider_models",
    { provider: "gemini" },
  ],
  [
    "proposeRouting",
    (c) => c.settingsApi.proposeRouting("openai", "m", "budget"),
    "propose_routing",
    { provider: "openai", model: "m", intent: "budget" },
  ],
  ["listProviderKeyStates", (c) => c.settingsApi.listProviderKeyStates(), "list_provider_key_states", {}],
  [
    "setProviderKey",
    (c) => c.settingsApi.setProviderKey("openai", " k "),
    "set_provider_key",
    { provider: "openai", key: " k " },
  ],
  [
    "deleteProviderKey",
    (c) => c.settingsApi.deleteProviderKey("openai"),
    "delete_provider_key",
    { provider: "openai" },
  ],
  ["getSystemStatus", (c) => c.systemApi.getSystemStatus(), "get_system_status", {}],
  ["listActivity", (c) => c.systemApi.listActivity(), "list_activity", {}],
  ["revealLogs", (c) => c.systemApi.revealLogs(), "reveal_logs", {}],
  ["listTables", (c) => c.tabularApi.listTables("m1"), "list_tables", { matterId: "m1" }],
  ["getGrid", (c) => c.tabularApi.getGrid("t1"), "get_grid", { tableId: "t1" }],
  ["createTable", (c) => c.tabularApi.createTable("m1", "Leases"), "create_table", { matterId: "m1", name: "Leases" }],
  [
    "addColumn",
    (c) => c.tabularApi.addColumn("t1", "Date", "When?", "date"),
    "add_column",
    { tableId: "t1", name: "Date", prompt: "When?", format: "date" },
  ],
  ["removeColumn", (c) => c.tabularApi.removeColumn("t1", "c1"), "remove_column", { tableId: "t1", columnId: "c1" }],
  ["runTable", (c) => c.tabularApi.runTable("t1"), "run_table", { tableId: "t1" }],
  [
    "exportTable",
    (c) => c.tabularApi.exportTable("t1", "csv", "/o.csv"),
    "export_table",
    { tableId: "t1", format: "csv", path: "/o.csv" },
  ],
  ["checkUpdateFallback", (c) => c.updatesApi.checkUpdateFallback(), "check_update_fallback", {}],
  ["listWorkflows", (c) => c.workflowsApi.listWorkflows(), "list_workflows", {}],
  ["getWorkflow", (c) => c.workflowsApi.getWorkflow("w1"), "get_workflow", { id: "w1" }],
  ["createWorkflow", (c) => c.workflowsApi.createWorkflow("n", "b"), "create_workflow", { name: "n", body: "b" }],
  ["renameWorkflow", (c) => c.workflowsApi.renameWorkflow("w1", "n"), "rename_workflow", { id: "w1", name: "n" }],
  [
    "editWorkflowBody",
    (c) => c.workflowsApi.editWorkflowBody("w1", "b"),
    "edit_workflow_body",
    { id: "w1", body: "b" },
  ],
  [
    "setWorkflowColumns",
    (c) => c.workflowsApi.setWorkflowColumns("w1", [{ ...column }]),
    "set_workflow_columns",
    { id: "w1", columns: [column] },
  ],
  ["deleteWorkflow", (c) => c.workflowsApi.deleteWorkflow("w1"), "delete_workflow", { id: "w1" }],
  [
    "saveTableAsWorkflow",
    (c) => c.workflowsApi.saveTableAsWorkflow("t1", "n", "b"),
    "save_table_as_workflow",
    { tableId: "t1", name: "n", body: "b" },
  ],
  [
    "startTableFromWorkflow",
    (c) => c.workflowsApi.startTableFromWorkflow("m1", "w1"),
    "start_table_from_workflow",
    { matterId: "m1", workflowId: "w1" },
  ],
];

function recordingClient() {
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  const client = createClient(async (cmd, args) => {
    calls.push({ cmd, args });
    return null;
  });
  return { client, calls };
}

describe("command client", () => {
  test.each(rows)("%s sends its command with the exact argument object", async (_name, call, cmd, args) => {
    const { client, calls } = recordingClient();
    await call(client).catch(() => undefined); // checked results refuse the fake's null; the call was made
    expect(calls).toEqual([{ cmd, args }]);
  });

  test("the wrappers cover the 74 command names, each once", () => {
    const sent = rows.map(([, , cmd]) => cmd);
    expect(new Set(sent).size).toBe(sent.length);
    expect([...sent].sort()).toEqual([...commandNames].sort());
    const wrappers = Object.values(recordingClient().client).flatMap((family) => Object.keys(family));
    expect(wrappers.sort()).toEqual(rows.map(([name]) => name).sort());
  });

  test("the command list holds 74 distinct names", () => {
    expect(commandNames).toHaveLength(74);
    expect(new Set(commandNames).size).toBe(74);
  });

  test.each(["", "   ", " \n\t "])("sendChatMessage refuses %j before any traffic", async (content) => {
    const { client, calls } = recordingClient();
    const failure = await client.chatApi.sendChatMessage("m1", content).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe("a chat message cannot be empty");
    expect(calls).toEqual([]);
  });

  test("a native failure reaches the caller as the plain message text", async () => {
    const client = createClient(() => Promise.reject("a connector needs a name"));
    await expect(client.connectorsApi.addConnector("", "https://x", "X-Token")).rejects.toBe(
      "a connector needs a name",
    );
    await expect(client.draftsApi.listDrafts("m1")).rejects.toBe("a connector needs a name");
  });
});
