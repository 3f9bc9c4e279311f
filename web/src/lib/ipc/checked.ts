import type { z } from "zod";

// Awaits a command and checks its answer against `schema`. A native failure
// passes through unchanged; an answer that does not fit rejects with an Error
// naming the first problem, so no screen ever caches a malformed value.
export async function checked<S extends z.ZodType>(schema: S, pending: Promise<unknown>): Promise<z.output<S>> {
  const answer = await pending;
  const result = schema.safeParse(answer, { reportInput: true });
  if (!result.success) throw new Error(describe(result.error.issues[0]));
  return result.data;
}

function describe(issue: z.core.$ZodIssue | undefined): string {
  if (!issue) return "the answer does not have the expected shape";
  const path = issue.path.map((key, i) =>
    typeof key === "number" ? `[${key}]` : i > 0 ? `.${String(key)}` : String(key),
  );
  const at = path.length > 0 ? ` at ${path.join("")}` : "";
  const input = "input" in issue ? issue.input : undefined;
  if (issue.code === "invalid_type" && input === undefined && path.length > 0) {
    return `the answer lacks the key ${path.join("")} (expected ${issue.expected})`;
  }
  if (issue.code === "invalid_type") {
    return `the answer has a wrong type${at}: expected ${issue.expected}, received ${shown(input)}`;
  }
  if (issue.code === "invalid_value") {
    const choices = issue.values.map((v) => JSON.stringify(v)).join(", ");
    return `the answer has a wrong value${at}: expected one of ${choices}, received ${shown(input)}`;
  }
  return `the answer does not fit${at}: ${issue.message}`;
}

function shown(value: unknown): string {
  if (value === undefined) return "nothing";
  if (value === null) return "null";
  if (typeof value === "number" && Number.isNaN(value)) return "NaN";
  const text = JSON.stringify(value) ?? String(value);
  return text.length > 80 ? `${text.slice(0, 77)}...` : text;
}
