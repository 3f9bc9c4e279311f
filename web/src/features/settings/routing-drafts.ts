import type { ModelInfo, ModelRole, ProposedRoute, RoleAssignment } from "../../lib/ipc";

// A job's routing as the user is editing it, before it is saved.
export interface RoutingDraft {
  provider: string;
  model: string;
  reason?: string;
}

// The drafts of the routing section, by job. A job has an entry only once the
// user edited or cleared it or a proposal filled it; a Map keeps the order in
// which the jobs entered, which is the order Save all follows.
export type RoutingDrafts = ReadonlyMap<ModelRole, RoutingDraft>;

// What a row shows: its draft, else the stored routing.
export function draftOf(drafts: RoutingDrafts, assignment: RoleAssignment): RoutingDraft {
  return drafts.get(assignment.role) ?? { provider: assignment.provider, model: assignment.model ?? "" };
}

// A model id of blanks counts as filled; it is stored trimmed.
export function isSavable(draft: RoutingDraft): boolean {
  return draft.provider !== "" && draft.model !== "";
}

export function savableDrafts(drafts: RoutingDrafts): [ModelRole, RoutingDraft][] {
  return [...drafts].filter(([, draft]) => isSavable(draft));
}

export function withDraft(drafts: RoutingDrafts, role: ModelRole, draft: RoutingDraft): RoutingDrafts {
  return new Map(drafts).set(role, draft);
}

// Every proposal routes to the planner's own provider.
export function withProposals(drafts: RoutingDrafts, provider: string, routes: ProposedRoute[]): RoutingDrafts {
  const next = new Map(drafts);
  for (const route of routes) next.set(route.role, { provider, model: route.model, reason: route.reason });
  return next;
}

export function withoutJobs(drafts: RoutingDrafts, roles: ModelRole[]): RoutingDrafts {
  const next = new Map(drafts);
  for (const role of roles) next.delete(role);
  return next;
}

// The models a job can use, in the provider's order: never an embedding
// model, and for reading scanned pages only models that may take images (a
// model that does not say may).
export function usableModels(models: ModelInfo[], job: ModelRole): ModelInfo[] {
  return models.filter(
    (model) => model.embedding !== true && (job !== "reading" || model.supportsImageInput !== false),
  );
}
