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

// The roster filter: trimmed, lower-cased, matched inside title, client or number.
export function matchesFilter(
  matter: { title: string; client: string; matterNumber: string },
  filter: string,
): boolean {
  const needle = filter.trim().toLowerCase();
  if (needle === "") return true;
  return [matter.title, matter.client, matter.matterNumber].some((text) => text.toLowerCase().includes(needle));
}
