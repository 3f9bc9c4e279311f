import type { MatterDetails } from "../../lib/ipc";

// One problem per field at most; the jurisdictions field shows one at a time.
export interface MatterFormErrors {
  title?: "titleRequired";
  client?: "clientRequired";
  jurisdictions?: "jurisdictionsRequired" | "governingLawOutOfScope";
}

export type ParsedMatterDetails = { ok: true; details: MatterDetails } | { ok: false; errors: MatterFormErrors };

export function freshMatterDetails(): MatterDetails {
  return { title: "", client: "", governingLaw: "IN", jurisdictions: ["IN"] };
}

// The form's check on submit: every problem at once, and the trimmed texts
// that are sent when there is none. The native side checks the jurisdiction
// rules again.
export function parseMatterDetails(value: MatterDetails): ParsedMatterDetails {
  const title = value.title.trim();
  const client = value.client.trim();
  const errors: MatterFormErrors = {};
  if (title === "") errors.title = "titleRequired";
  if (client === "") errors.client = "clientRequired";
  if (value.jurisdictions.length === 0) errors.jurisdictions = "jurisdictionsRequired";
  else if (!value.jurisdictions.includes(value.governingLaw)) errors.jurisdictions = "governingLawOutOfScope";
  if (Object.keys(errors).length > 0) return { ok: false, errors };
  return {
    ok: true,
    details: { title, client, governingLaw: value.governingLaw, jurisdictions: [...value.jurisdictions] },
  };
}

// The roster filter: trimmed, lower-cased, matched inside title, client or
// number. A roster runs to thousands of matters, so their texts are
// lower-cased once (filterTexts, when a filter first needs them) rather than
// at every keystroke; `texts[i]` belongs to `items[i]`. An empty filter keeps
// the list itself.
export type FilterTexts = readonly [string, string, string];

export function filterTexts(matter: { title: string; client: string; matterNumber: string }): FilterTexts {
  return [matter.title.toLowerCase(), matter.client.toLowerCase(), matter.matterNumber.toLowerCase()];
}

export function filterMatters<T>(items: readonly T[], texts: readonly FilterTexts[], filter: string): readonly T[] {
  const needle = filter.trim().toLowerCase();
  if (needle === "") return items;
  return items.filter((_, i) => texts[i].some((text) => text.includes(needle)));
}
