import { describe, expect, test } from "vitest";
import type { TabularCell, TabularGrid } from "../../lib/ipc";
import { displayRows, mergeCellIntoGrid } from "./grid-cells";

const column = (id: string) => ({ id, name: id.toUpperCase(), prompt: "?", format: "text" as const });

function gridOf(rowDocumentIds: string[], cells: TabularCell[], columns = ["c1", "c2"]): TabularGrid {
  return {
    table: {
      id: "t1",
      matterId: "m1",
      name: "Leases",
      columns: columns.map(column),
      createdAt: "2026-03-01T09:00:00Z",
      updatedAt: "2026-03-01T09:00:00Z",
    },
    rowDocumentIds,
    cells,
  };
}

const done = (row: string, col: string, value: string): TabularCell => ({
  rowDocumentId: row,
  columnId: col,
  state: "done",
  value,
});

describe("display rows", () => {
  test("one per row document, every column mapped, the later duplicate winning", () => {
    const rows = displayRows(
      gridOf(
        ["d1", "d2"],
        [done("d1", "c1", "old"), done("d2", "c2", "x"), done("d1", "c1", "new"), done("d1", "gone", "y")],
      ),
      new Map([["d1", "Lease A"]]),
    );
    expect(rows.map((row) => row.documentTitle)).toEqual(["Lease A", "d2"]);
    expect([...rows[0].cellsByColumnId.entries()].map(([id, cell]) => [id, cell?.value])).toEqual([
      ["c1", "new"],
      ["c2", undefined],
    ]);
    expect(rows[1].cellsByColumnId.get("c2")?.value).toBe("x");
  });
});

describe("merging a cell event", () => {
  test.each([
    [
      "replaces the cell whole, dropping its old value",
      gridOf(["d1"], [done("d1", "c1", "5")]),
      { rowDocumentId: "d1", columnId: "c1", state: "generating" } as TabularCell,
      ["d1"],
      [{ rowDocumentId: "d1", columnId: "c1", state: "generating" }],
    ],
    [
      "appends a new cell, and a new row at the end",
      gridOf(["d1"], [done("d1", "c1", "5")]),
      { rowDocumentId: "d2", columnId: "c1", state: "error", error: "no value returned" } as TabularCell,
      ["d1", "d2"],
      [done("d1", "c1", "5"), { rowDocumentId: "d2", columnId: "c1", state: "error", error: "no value returned" }],
    ],
    [
      "keeps a cell of a column the table does not list, without adding the column",
      gridOf(["d1"], []),
      done("d1", "c9", "x"),
      ["d1"],
      [done("d1", "c9", "x")],
    ],
  ])("%s", (_case, grid, cell, rows, cells) => {
    const merged = mergeCellIntoGrid(grid, cell);
    expect(merged.rowDocumentIds).toEqual(rows);
    expect(merged.cells).toEqual(cells);
    expect(merged.table.columns).toEqual(grid.table.columns);
  });
});
