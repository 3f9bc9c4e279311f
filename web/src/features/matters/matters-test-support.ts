import type { FakeBridge } from "../../test/fake-bridge";
import type { Jurisdiction, MatterDetails, MatterSummary } from "../../lib/ipc";

export function summaryOf(
  id: string,
  overrides: Partial<MatterSummary["matter"]> = {},
  counts: Partial<Pick<MatterSummary, "documentCount" | "flaggedCitationCount">> = {},
): MatterSummary {
  return {
    matter: {
      id,
      matterNumber: `MAT-2026-${id.replace(/\D/g, "").padStart(3, "0")}`,
      title: `Matter ${id}`,
      client: "Acme",
      governingLaw: "IN",
      jurisdictions: ["IN"] as Jurisdiction[],
      status: "active",
      openedOn: "2026-03-05T10:00:00Z",
      lastActivity: "2026-03-05T10:00:00Z",
      ...overrides,
    },
    documentCount: counts.documentCount ?? 0,
    flaggedCitationCount: counts.flaggedCitationCount ?? 0,
  };
}

// The matter commands over an in-memory list, newest first, as the native
// side answers them (texts of its refusals included).
export function withMatterStore(bridge: FakeBridge, initial: MatterSummary[]): { matters: MatterSummary[] } {
  const store = { matters: structuredClone(initial) };
  const find = (id: unknown) => store.matters.find((s) => s.matter.id === id);
  let next = store.matters.length + 1;
  bridge
    .answer("list_matters", () => structuredClone(store.matters))
    .answer("get_matter", ({ matterId }: Record<string, unknown>) => {
      const found = find(matterId);
      return found ? structuredClone(found) : Promise.reject(`matter not found: ${String(matterId)}`);
    })
    .answer("create_matter", (args: Record<string, unknown>) => {
      const id = `m${next++}`;
      store.matters.unshift(summaryOf(id, { ...(args.new as MatterDetails) }));
      return id;
    })
    .answer("edit_matter", ({ matterId, details }: Record<string, unknown>) => {
      const found = find(matterId);
      if (!found) return Promise.reject("cannot edit a matter that does not exist");
      Object.assign(found.matter, details as MatterDetails);
      return null;
    })
    .answer("close_matter", ({ matterId }: Record<string, unknown>) => {
      const found = find(matterId);
      if (!found) return Promise.reject("cannot close a matter that does not exist");
      found.matter.status = "closed";
      return null;
    })
    .answer("reopen_matter", ({ matterId }: Record<string, unknown>) => {
      const found = find(matterId);
      if (!found) return Promise.reject("cannot reopen a matter that does not exist");
      if (found.matter.status === "closed") found.matter.status = "active";
      return null;
    })
    .answer("delete_matter", ({ matterId }: Record<string, unknown>) => {
      store.matters = store.matters.filter((s) => s.matter.id !== matterId);
      return null;
    })
    .answer("list_review_rows", [])
    .answer("list_drafts", []);
  return store;
}
