import { checked } from "../checked";
import { workflowSchema } from "../schemas";
import type { Invoke } from "./invoke";
import type { TabularColumn } from "../types";

export function createWorkflowsApi(invoke: Invoke) {
  return {
    listWorkflows: () => checked(workflowSchema.array(), invoke("list_workflows", {})),
    getWorkflow: (id: string) => checked(workflowSchema, invoke("get_workflow", { id })),
    createWorkflow: (name: string, body: string) => checked(workflowSchema, invoke("create_workflow", { name, body })),
    renameWorkflow: (id: string, name: string) => invoke("rename_workflow", { id, name }) as Promise<null>,
    editWorkflowBody: (id: string, body: string) => invoke("edit_workflow_body", { id, body }) as Promise<null>,
    setWorkflowColumns: (id: string, columns: TabularColumn[]) =>
      invoke("set_workflow_columns", { id, columns }) as Promise<null>,
    deleteWorkflow: (id: string) => invoke("delete_workflow", { id }) as Promise<null>,
    saveTableAsWorkflow: (tableId: string, name: string, body: string) =>
      checked(workflowSchema, invoke("save_table_as_workflow", { tableId, name, body })),
    startTableFromWorkflow: (matterId: string, workflowId: string) =>
      invoke("start_table_from_workflow", { matterId, workflowId }) as Promise<string>,
  };
}
