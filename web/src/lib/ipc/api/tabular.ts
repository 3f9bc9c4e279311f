import { checked } from "../checked";
import { tabularColumnSchema, tabularGridSchema, tabularTableSchema } from "../schemas";
import type { Invoke } from "./invoke";
import type { ColumnFormat, ExportFormat } from "../types";

export function createTabularApi(invoke: Invoke) {
  return {
    listTables: (matterId: string) => checked(tabularTableSchema.array(), invoke("list_tables", { matterId })),
    getGrid: (tableId: string) => checked(tabularGridSchema, invoke("get_grid", { tableId })),
    createTable: (matterId: string, name: string) =>
      checked(tabularTableSchema, invoke("create_table", { matterId, name })),
    addColumn: (tableId: string, name: string, prompt: string, format: ColumnFormat) =>
      checked(tabularColumnSchema, invoke("add_column", { tableId, name, prompt, format })),
    removeColumn: (tableId: string, columnId: string) =>
      invoke("remove_column", { tableId, columnId }) as Promise<null>,
    // Resolves only when the whole run has finished.
    runTable: (tableId: string) => invoke("run_table", { tableId }) as Promise<null>,
    exportTable: (tableId: string, format: ExportFormat, path: string) =>
      invoke("export_table", { tableId, format, path }) as Promise<null>,
  };
}
