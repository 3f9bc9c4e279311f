import { useQueryClient } from "@tanstack/react-query";
import { useWebviewEvents, type EventHandler, type TabularCell, type TabularGrid } from "../../lib/ipc";
import { queryKeys } from "../../lib/query/keys";
import { mergeCellIntoGrid } from "./grid-cells";

// Follows a run of the table while the page shows it: each cell event is
// merged into the cached grid (an uncached grid ignores it; the read after
// the run brings the stored state). Events of other tables are ignored.
export function useTableCellEvents(tableId: string): void {
  const client = useQueryClient();
  const merge = (payloadTableId: string, cell: TabularCell) => {
    if (payloadTableId !== tableId) return;
    client.setQueryData<TabularGrid>(queryKeys.grid(tableId), (grid) => grid && mergeCellIntoGrid(grid, cell));
  };
  const started: EventHandler<"table-cell-started"> = (p) =>
    merge(p.tableId, { rowDocumentId: p.rowDocumentId, columnId: p.columnId, state: "generating" });
  const done: EventHandler<"table-cell-done"> = (p) => merge(p.tableId, p.cell);
  const failed: EventHandler<"table-cell-failed"> = (p) =>
    merge(p.tableId, { rowDocumentId: p.rowDocumentId, columnId: p.columnId, state: "error", error: p.error });
  useWebviewEvents(tableId, [
    ["table-cell-started", started],
    ["table-cell-done", done],
    ["table-cell-failed", failed],
  ]);
}
