import type { ColumnFormat } from "../../lib/ipc";
import type { NewColumn } from "./api";

// One question row of the New comparison dialog; `key` only tells rows apart.
export interface QuestionRow {
  key: string;
  name: string;
  prompt: string;
  format: ColumnFormat;
}

export function newQuestionRow(): QuestionRow {
  return { key: crypto.randomUUID(), name: "", prompt: "", format: "text" };
}

export type ComparisonError = "nameRequired" | "columnsRequired" | "columnIncomplete";

// The dialog's checks, in order: a name, at least one question (blank rows
// are dropped silently), and every kept question with both its label and its
// text. Texts are trimmed; the columns keep the order of their rows.
export function checkComparison(
  name: string,
  rows: readonly QuestionRow[],
): { ok: true; name: string; columns: NewColumn[] } | { ok: false; error: ComparisonError } {
  const trimmedName = name.trim();
  if (trimmedName === "") return { ok: false, error: "nameRequired" };
  const kept = rows
    .map((row) => ({ name: row.name.trim(), prompt: row.prompt.trim(), format: row.format }))
    .filter((row) => row.name !== "" || row.prompt !== "");
  if (kept.length === 0) return { ok: false, error: "columnsRequired" };
  if (kept.some((row) => row.name === "" || row.prompt === "")) return { ok: false, error: "columnIncomplete" };
  return { ok: true, name: trimmedName, columns: kept };
}
