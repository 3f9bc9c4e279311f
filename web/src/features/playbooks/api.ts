import { useQuery } from "@tanstack/react-query";
import { workflowsApi, type TabularColumn } from "../../lib/ipc";
import { queryKeys } from "../../lib/query/keys";
import { useChange } from "../../lib/query/use-change";

// The playbooks (workflows) list and its changes: the Playbooks page, the
// chat's playbook picker and the New comparison dialog read the same list.

export function useWorkflows() {
  return useQuery({ queryKey: queryKeys.workflows(), queryFn: () => workflowsApi.listWorkflows() });
}

const listOnly = [queryKeys.workflows()];

export function useCreateWorkflow() {
  return useChange(
    ({ name, body }: { name: string; body: string }) => workflowsApi.createWorkflow(name, body),
    listOnly,
  );
}

export function useRenameWorkflow() {
  return useChange(({ id, name }: { id: string; name: string }) => workflowsApi.renameWorkflow(id, name), listOnly);
}

export function useEditWorkflowBody() {
  return useChange(({ id, body }: { id: string; body: string }) => workflowsApi.editWorkflowBody(id, body), listOnly);
}

// The list's key is a prefix of each playbook's own, so both go stale.
export function useSetWorkflowColumns() {
  return useChange(
    ({ id, columns }: { id: string; columns: TabularColumn[] }) => workflowsApi.setWorkflowColumns(id, columns),
    listOnly,
  );
}

export function useDeleteWorkflow() {
  return useChange((id: string) => workflowsApi.deleteWorkflow(id), listOnly);
}
