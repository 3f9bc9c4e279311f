import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, beforeAll, describe, expect, test, vi } from "vitest";
import type { TabularGrid, TabularTable } from "../../lib/ipc";
import { FakeBridge } from "../../test/fake-bridge";
import { emptyNative, renderApp } from "../../test/render-app";
import { summaryOf, withMatterStore } from "../matters/matters-test-support";

const tableOf = (id: string, name: string, columns = 0): TabularTable => ({
  id,
  matterId: "m1",
  name,
  columns: Array.from({ length: columns }, (_, i) => ({
    id: `c${i + 1}`,
    name: `Q${i + 1}`,
    prompt: "?",
    format: "text",
  })),
  createdAt: "2026-03-01T09:00:00Z",
  updatedAt: new Date().toISOString(),
});

function native(): FakeBridge {
  const bridge = new FakeBridge();
  withMatterStore(emptyNative(bridge), [summaryOf("m1")]);
  return bridge.answer("list_documents", []).answer("list_review_rows", []).answer("list_workflows", []);
}

describe("tables list", () => {
  test("shows the tables with their column counts, or the empty text", async () => {
    const bridge = native().answer("list_tables", [tableOf("t1", "Leases", 1), tableOf("t2", "Loans", 0)]);
    renderApp("/matters/m1/tables", bridge);
    const cards = await screen.findAllByTestId("table-card");
    expect(cards.map((card) => card.textContent)).toEqual([
      "Leases1 column · Updated less than a minute ago",
      "Loans0 columns · Updated less than a minute ago",
    ]);

    renderApp("/matters/m1/tables", native().answer("list_tables", []));
    await screen.findByText("No tables yet.");
  });

  test("a failed read shows its text", async () => {
    renderApp("/matters/m1/tables", native().fail("list_tables", "database is locked"));
    await screen.findByText("Could not load tables. database is locked");
  });
});

describe("the New comparison dialog", () => {
  test("refuses what is incomplete and sends nothing", async () => {
    const bridge = native().answer("list_tables", []);
    renderApp("/matters/m1/tables", bridge);
    await userEvent.click(await screen.findByRole("button", { name: "New comparison" }));
    const dialog = within(screen.getByRole("dialog"));
    expect(dialog.getByRole("button", { name: "Remove this question" })).toHaveProperty("disabled", true);
    await userEvent.click(dialog.getByRole("button", { name: "Create and run" }));
    dialog.getByText("Give the comparison a name.");
    await userEvent.type(dialog.getByLabelText(/What are you comparing/), "Cases");
    await userEvent.click(dialog.getByRole("button", { name: "Create and run" }));
    dialog.getByText("Add at least one question — that is what gets asked of each document.");
    await userEvent.type(dialog.getByLabelText("Questions 1"), "Court");
    await userEvent.click(dialog.getByRole("button", { name: "Save for later" }));
    dialog.getByText("Every question needs both a label and the question itself.");
    expect(bridge.callsOf("create_table")).toEqual([]);
  });

  test("creates the table, adds its questions in order, runs it and opens it with the focus on it", async () => {
    const grid: TabularGrid = { table: tableOf("t9", "Cases", 2), rowDocumentIds: [], cells: [] };
    const bridge = native()
      .answer("list_tables", [])
      .answer("create_table", tableOf("t9", "Cases"))
      .answer("add_column", (args: Record<string, unknown>) => ({ id: `c-${String(args.name)}`, ...args }))
      .answer("run_table", null)
      .answer("get_grid", grid);
    const { router } = renderApp("/matters/m1/tables", bridge);
    await userEvent.click(await screen.findByRole("button", { name: "New comparison" }));
    const dialog = within(screen.getByRole("dialog"));
    await userEvent.type(dialog.getByLabelText(/What are you comparing/), " Cases ");
    await userEvent.type(dialog.getByLabelText("Questions 1"), "Court");
    await userEvent.type(dialog.getAllByLabelText("The question, e.g. Which court decided this?")[0], "Which court?");
    await userEvent.click(dialog.getByRole("button", { name: "Add another question" }));
    await userEvent.click(dialog.getByRole("button", { name: "Add another question" }));
    await userEvent.type(dialog.getByLabelText("Questions 3"), "Date");
    await userEvent.type(dialog.getAllByLabelText("The question, e.g. Which court decided this?")[2], "When?{Enter}");

    await waitFor(() => expect(router.state.location.pathname).toBe("/matters/m1/tables/t9"));
    expect(
      bridge.calls
        .map((call) => call.cmd)
        .filter((cmd) => /table|column/.test(cmd))
        .slice(0, 5),
    ).toEqual(["list_tables", "create_table", "add_column", "add_column", "run_table"]);
    expect(bridge.callsOf("create_table")).toEqual([{ matterId: "m1", name: "Cases" }]);
    expect(bridge.callsOf("add_column").map((args) => args.name)).toEqual(["Court", "Date"]);
    // The dialog and the list that opened it are gone; the focus is not left on the page.
    const heading = await screen.findByRole("heading", { name: "Cases" });
    await waitFor(() => expect(document.activeElement).toBe(heading));
  });

  test("a creation that fails partway keeps the dialog and does not read the list again", async () => {
    const bridge = native()
      .answer("list_tables", [])
      .answer("create_table", tableOf("t9", "Cases"))
      .fail("add_column", "this table does not exist");
    const { router } = renderApp("/matters/m1/tables", bridge);
    await userEvent.click(await screen.findByRole("button", { name: "New comparison" }));
    const dialog = within(screen.getByRole("dialog"));
    await userEvent.type(dialog.getByLabelText(/What are you comparing/), "Cases");
    await userEvent.type(dialog.getByLabelText("Questions 1"), "Court");
    await userEvent.type(dialog.getByLabelText("The question, e.g. Which court decided this?"), "Which court?");
    await userEvent.click(dialog.getByRole("button", { name: "Save for later" }));
    await screen.findByText("this table does not exist");
    expect(bridge.callsOf("list_tables")).toHaveLength(1);
    expect(dialog.getByLabelText(/What are you comparing/)).toHaveProperty("value", "Cases");
    expect(router.state.location.pathname).toBe("/matters/m1/tables");
  });
});

// The grid builds only the rows in view; give every element a viewport so
// that jsdom, which lays nothing out, has rows in view.
function withViewport() {
  beforeAll(() => {
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(600);
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(1000);
  });
  afterAll(() => vi.restoreAllMocks());
}

describe("the table page", () => {
  withViewport();

  test("fills in from the cell events of its own table", async () => {
    const grid: TabularGrid = { table: tableOf("t1", "Leases", 2), rowDocumentIds: [], cells: [] };
    const bridge = native().answer("get_grid", grid);
    renderApp("/matters/m1/tables/t1", bridge);
    await screen.findByRole("heading", { name: "Leases" });
    await waitFor(() => expect(bridge.callsOf("get_grid")).toHaveLength(1));
    bridge.emit("table-cell-started", { tableId: "t1", rowDocumentId: "d1", columnId: "c1" });
    bridge.emit("table-cell-started", { tableId: "other", rowDocumentId: "d2", columnId: "c1" });
    bridge.emit("table-cell-done", {
      tableId: "t1",
      cell: { rowDocumentId: "d1", columnId: "c2", state: "done", value: "five years" },
    });
    bridge.emit("table-cell-failed", {
      tableId: "t1",
      rowDocumentId: "d1",
      columnId: "c1",
      error: "no value returned",
    });
    const row = within(await screen.findByTestId("grid-row"));
    row.getByText("d1");
    row.getByText("five years");
    row.getByText("no value returned");
    expect(screen.getAllByTestId("grid-row")).toHaveLength(1);
  });

  // A run or a removed column changes which answers are flagged: the matter's
  // summary, which carries the flagged count, is read again.
  test("a run and a removed column read the matter's flagged count again", async () => {
    const grid: TabularGrid = { table: tableOf("t1", "Leases", 2), rowDocumentIds: [], cells: [] };
    const bridge = native().answer("get_grid", grid).answer("run_table", null).answer("remove_column", null);
    renderApp("/matters/m1/tables/t1", bridge);
    await screen.findByRole("heading", { name: "Leases" });
    const reads = () => bridge.callsOf("get_matter").length;
    await waitFor(() => expect(reads()).toBeGreaterThan(0));

    let before = reads();
    await userEvent.click(screen.getByRole("button", { name: "Run" }));
    await waitFor(() => expect(reads()).toBeGreaterThan(before));

    before = reads();
    await userEvent.click(screen.getByRole("button", { name: "Remove Q1" }));
    await userEvent.click(await screen.findByRole("button", { name: "Remove column" }));
    await waitFor(() => expect(bridge.callsOf("remove_column")).toHaveLength(1));
    await waitFor(() => expect(reads()).toBeGreaterThan(before));
  });

  test("a table that is gone shows the native text", async () => {
    renderApp("/matters/m1/tables/t1", native().fail("get_grid", "table not found"));
    await screen.findByText("Could not load table. table not found");
  });
});
