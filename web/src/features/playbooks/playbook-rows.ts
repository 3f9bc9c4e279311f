import type { TabularColumn, Workflow } from "../../lib/ipc";

// One column row of the playbook editor; `key` only tells rows apart. Rows
// carry no id and no format: every save writes text columns under new ids.
export interface ColumnRow {
  key: string;
  name: string;
  prompt: string;
}

export function blankRow(): ColumnRow {
  return { key: crypto.randomUUID(), name: "", prompt: "" };
}

// A workflow's columns as rows; none gives one blank row.
export function rowsOf(workflow: Workflow | undefined): ColumnRow[] {
  const columns = workflow?.columns ?? [];
  if (columns.length === 0) return [blankRow()];
  return columns.map((column) => ({ key: crypto.randomUUID(), name: column.name, prompt: column.prompt }));
}

export type EditorErrors = { name?: "nameRequired"; body?: "bodyRequired"; columns?: "columnIncomplete" };

// The editor's checks: name and body (both reported at once), then the
// columns. Rows empty in both fields are ignored wherever they are.
export function checkPlaybook(
  name: string,
  body: string,
  rows: readonly ColumnRow[],
): { ok: true; name: string; body: string; columns: TabularColumn[] } | { ok: false; errors: EditorErrors } {
  const errors: EditorErrors = {};
  if (name.trim() === "") errors.name = "nameRequired";
  if (body.trim() === "") errors.body = "bodyRequired";
  if (errors.name || errors.body) return { ok: false, errors };
  const kept = rows
    .map((row) => ({ name: row.name.trim(), prompt: row.prompt.trim() }))
    .filter((row) => row.name !== "" || row.prompt !== "");
  if (kept.some((row) => row.name === "" || row.prompt === "")) {
    return { ok: false, errors: { columns: "columnIncomplete" } };
  }
  return {
    ok: true,
    name: name.trim(),
    body: body.trim(),
    columns: kept.map((row) => ({ id: crypto.randomUUID(), name: row.name, prompt: row.prompt, format: "text" })),
  };
}
