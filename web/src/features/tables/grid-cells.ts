import type { TabularCell, TabularColumn, TabularGrid } from "../../lib/ipc";

// The grid as the page shows it, and the live merging of cell events into
// the cached grid.

export interface DisplayRow {
  rowDocumentId: string;
  documentTitle: string;
  // Every column of the table, to its cell or to nothing.
  cellsByColumnId: Map<string, TabularCell | undefined>;
}

// One row per row document, in order. A document without a known title
// (detached since, or the list not read yet) shows its id. When the grid
// holds two cells for one row and column, the later one wins; cells of
// columns the table no longer lists are not shown.
export function displayRows(grid: TabularGrid, titles: ReadonlyMap<string, string>): DisplayRow[] {
  const columnIds = new Set(grid.table.columns.map((column) => column.id));
  const byRow = new Map<string, Map<string, TabularCell>>();
  for (const cell of grid.cells) {
    if (!columnIds.has(cell.columnId)) continue;
    let row = byRow.get(cell.rowDocumentId);
    if (!row) byRow.set(cell.rowDocumentId, (row = new Map()));
    row.set(cell.columnId, cell);
  }
  return grid.rowDocumentIds.map((rowDocumentId) => {
    const cells = byRow.get(rowDocumentId);
    return {
      rowDocumentId,
      documentTitle: titles.get(rowDocumentId) ?? rowDocumentId,
      cellsByColumnId: new Map(grid.table.columns.map((column: TabularColumn) => [column.id, cells?.get(column.id)])),
    };
  });
}

// The grid with `cell` in place of the cached cell of its row and column
// (whole: fields the new cell lacks are gone), or appended; a row seen for
// the first time becomes the last row. Columns are never added.
export function mergeCellIntoGrid(grid: TabularGrid, cell: TabularCell): TabularGrid {
  const at = grid.cells.findIndex((c) => c.rowDocumentId === cell.rowDocumentId && c.columnId === cell.columnId);
  const cells = at === -1 ? [...grid.cells, cell] : grid.cells.map((c, i) => (i === at ? cell : c));
  const rowDocumentIds = grid.rowDocumentIds.includes(cell.rowDocumentId)
    ? grid.rowDocumentIds
    : [...grid.rowDocumentIds, cell.rowDocumentId];
  return { ...grid, rowDocumentIds, cells };
}
