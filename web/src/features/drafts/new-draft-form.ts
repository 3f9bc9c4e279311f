// The New draft dialog's form and its check before anything is sent.

export interface SectionRow {
  key: string;
  title: string;
  brief: string;
}

export interface NewDraftForm {
  title: string;
  brief: string;
  rows: SectionRow[];
}

export interface NewDraftInput {
  title: string;
  brief: string;
  sections: { title: string; brief: string }[];
}

export type NewDraftCheck =
  { ok: true; input: NewDraftInput } | { ok: false; error: "titleRequired" | "sectionIncomplete" };

export function emptyRow(): SectionRow {
  return { key: crypto.randomUUID(), title: "", brief: "" };
}

export function freshNewDraftForm(): NewDraftForm {
  return { title: "", brief: "", rows: [emptyRow()] };
}

// Rows blank in both fields are ignored wherever they stand; lengths are the
// native side's to check.
export function checkNewDraft(form: NewDraftForm): NewDraftCheck {
  const title = form.title.trim();
  if (title === "") return { ok: false, error: "titleRequired" };
  const sections = form.rows
    .map((row) => ({ title: row.title.trim(), brief: row.brief.trim() }))
    .filter((row) => row.title !== "" || row.brief !== "");
  if (sections.some((row) => row.title === "" || row.brief === "")) {
    return { ok: false, error: "sectionIncomplete" };
  }
  return { ok: true, input: { title, brief: form.brief.trim(), sections } };
}
