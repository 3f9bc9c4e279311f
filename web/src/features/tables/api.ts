import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { tabularApi, workflowsApi, type ColumnFormat, type ExportFormat } from "../../lib/ipc";
import { queryKeys } from "../../lib/query/keys";
import { useChange } from "../../lib/query/use-change";

// The comparison tables' reads and changes, shared by the tables list, the
// New comparison dialog and the table page.

export function useTables(matterId: string) {
  return useQuery({ queryKey: queryKeys.matterTables(matterId), queryFn: () => tabularApi.listTables(matterId) });
}

export function useGrid(tableId: string) {
  return useQuery({ queryKey: queryKeys.grid(tableId), queryFn: () => tabularApi.getGrid(tableId) });
}

export interface NewColumn {
  name: string;
  prompt: string;
  format: ColumnFormat;
}

export interface NewComparison {
  name: string;
  columns: NewColumn[];
  run: boolean;
}

// Creates the table, adds its columns one after the other and, when asked,
// runs it to the end. Steps already done stay done when a later one fails;
// only a creation that went through marks the list, the grid and the matters'
// flagged counts stale.
export function useCreateComparison(matterId: string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: async ({ name, columns, run }: NewComparison) => {
      const table = await tabularApi.createTable(matterId, name);
      for (const column of columns) await tabularApi.addColumn(table.id, column.name, column.prompt, column.format);
      if (run) await tabularApi.runTable(table.id);
      return table.id;
    },
    onSuccess: (tableId) => {
      void client.invalidateQueries({ queryKey: queryKeys.matterTables(matterId) });
      void client.invalidateQueries({ queryKey: queryKeys.grid(tableId) });
      void client.invalidateQueries({ queryKey: queryKeys.matters() });
    },
  });
}

// The playbooks a table can start from: those that hold columns, in list
// order. Shares its cache with the playbooks screen's list.
export function useStartablePlaybooks() {
  return useQuery({
    queryKey: queryKeys.workflows(),
    queryFn: () => workflowsApi.listWorkflows(),
    select: (workflows) => workflows.filter((workflow) => workflow.columns.length > 0),
  });
}

export function useStartTableFromWorkflow(matterId: string) {
  return useChange(
    (workflowId: string) => workflowsApi.startTableFromWorkflow(matterId, workflowId),
    [queryKeys.matterTables(matterId)],
  );
}

export function useAddColumn(tableId: string) {
  return useChange(
    (column: NewColumn) => tabularApi.addColumn(tableId, column.name, column.prompt, column.format),
    [queryKeys.grid(tableId)],
  );
}

// A removed column or a run changes which answers are flagged: the roster's
// and the overview's counts go stale with the grid.
export function useRemoveColumn(tableId: string) {
  return useChange(
    (columnId: string) => tabularApi.removeColumn(tableId, columnId),
    [queryKeys.grid(tableId), queryKeys.matters()],
  );
}

export function useRunTable(tableId: string) {
  return useChange(() => tabularApi.runTable(tableId), [queryKeys.grid(tableId), queryKeys.matters()]);
}

export function useExportTable(tableId: string) {
  return useChange(
    ({ format, path }: { format: ExportFormat; path: string }) => tabularApi.exportTable(tableId, format, path),
    [],
  );
}

export function useSaveTableAsWorkflow(tableId: string) {
  return useChange(
    ({ name, body }: { name: string; body: string }) => workflowsApi.saveTableAsWorkflow(tableId, name, body),
    [queryKeys.workflows()],
  );
}
