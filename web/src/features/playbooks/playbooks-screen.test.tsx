import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, test } from "vitest";
import type { Workflow } from "../../lib/ipc";
import { FakeBridge } from "../../test/fake-bridge";
import { emptyNative, renderApp } from "../../test/render-app";

const workflowOf = (id: string, name: string, body: string, columns: Workflow["columns"] = []): Workflow => ({
  id,
  name,
  body,
  columns,
  origin: { kind: "authored" },
  createdAt: "2026-03-01T09:00:00Z",
  updatedAt: new Date().toISOString(),
});

const lawColumn = { id: "c1", name: "Law", prompt: "Which law?", format: "yesNo" as const };

function native(workflows: Workflow[] | string) {
  const bridge = emptyNative(new FakeBridge());
  return typeof workflows === "string"
    ? bridge.fail("list_workflows", workflows)
    : bridge
        .answer("list_workflows", workflows)
        .answer("create_workflow", (args: Record<string, unknown>) =>
          workflowOf("w9", String(args.name), String(args.body)),
        )
        .answer("rename_workflow", null)
        .answer("edit_workflow_body", null)
        .answer("set_workflow_columns", null)
        .answer("delete_workflow", null);
}

describe("the playbooks page", () => {
  test("lists playbooks with their kind, or says there are none, or why it could not read them", async () => {
    renderApp(
      "/workflows",
      native([workflowOf("w1", "SPA", "Columns for SPAs", [lawColumn]), workflowOf("w2", "Summary", " ")]),
    );
    const items = await screen.findAllByTestId("playbook-item");
    within(items[0]).getByText("1 column");
    within(items[1]).getByText("Prompt");
    within(items[1]).getByText("(empty)");

    renderApp("/workflows", native([]));
    await screen.findByText("No playbooks yet.");
    renderApp("/workflows", native("database is locked"));
    await screen.findByText("Could not load playbooks. database is locked");
  });

  test("creating checks the texts, then creates and sets the kept columns", async () => {
    const bridge = native([]);
    renderApp("/workflows", bridge);
    await userEvent.click((await screen.findAllByRole("button", { name: "New playbook" }))[0]);
    const dialog = within(screen.getByRole("dialog"));
    await userEvent.click(dialog.getByRole("button", { name: "Create playbook" }));
    dialog.getByText("Name is required.");
    dialog.getByText("Say what this playbook does.");
    await userEvent.type(dialog.getByLabelText(/^Name/), " SPA ");
    await userEvent.type(dialog.getByLabelText(/^What it does/), "First pass");
    await userEvent.type(dialog.getByLabelText("Columns (optional) 1"), "Law");
    await userEvent.click(dialog.getByRole("button", { name: "Create playbook" }));
    dialog.getByText("Every column needs both a name and a question.");
    expect(bridge.callsOf("create_workflow")).toEqual([]);
    await userEvent.type(
      dialog.getByLabelText("e.g. Which law governs this agreement? Quote the clause."),
      "Which law?{Enter}",
    );
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(bridge.callsOf("create_workflow")).toEqual([{ name: "SPA", body: "First pass" }]);
    expect(bridge.callsOf("set_workflow_columns")).toMatchObject([
      { id: "w9", columns: [{ name: "Law", prompt: "Which law?", format: "text" }] },
    ]);
  });

  test("editing sends only what changed, then always the columns; deleting asks first", async () => {
    const bridge = native([workflowOf("w1", "SPA", "Columns for SPAs", [lawColumn])]);
    renderApp("/workflows", bridge);
    await userEvent.click(await screen.findByRole("button", { name: "Edit" }));
    const dialog = within(screen.getByRole("dialog"));
    await userEvent.type(dialog.getByLabelText(/^Name/), "  ");
    await userEvent.click(dialog.getByRole("button", { name: "Save changes" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(bridge.callsOf("rename_workflow")).toEqual([]);
    expect(bridge.callsOf("edit_workflow_body")).toEqual([]);
    expect(bridge.callsOf("set_workflow_columns")).toMatchObject([
      { id: "w1", columns: [{ name: "Law", prompt: "Which law?", format: "text" }] },
    ]);
    expect(bridge.callsOf("set_workflow_columns")[0].columns).not.toMatchObject([{ id: "c1" }]);

    await userEvent.click(screen.getByRole("button", { name: "Delete" }));
    within(screen.getByRole("dialog")).getByText("This deletes “SPA”. This cannot be undone.");
    await userEvent.click(screen.getByRole("button", { name: "Delete playbook" }));
    await waitFor(() => expect(bridge.callsOf("delete_workflow")).toEqual([{ id: "w1" }]));
  });
});
