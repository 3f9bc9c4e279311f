import type { MatterSummary } from "../../lib/ipc";

export type MatterTab = "overview" | "documents" | "chat" | "review" | "tables" | "drafts" | "settings";

export type NextStepKey = "closed" | "noFolder" | "noDocuments" | "flagged" | "noDrafts" | "ready";

// Each step but "ready" has an action that leads to a tab of the matter.
export type NextStep = { key: "ready" } | { key: Exclude<NextStepKey, "ready">; tab: MatterTab };

// What the Overview suggests doing next: the first rule that holds wins.
export function overviewNextStep(summary: MatterSummary, draftCount: number): NextStep {
  if (summary.matter.status === "closed") return { key: "closed", tab: "settings" };
  if (summary.matter.trustedRoot === undefined) return { key: "noFolder", tab: "documents" };
  if (summary.documentCount === 0) return { key: "noDocuments", tab: "documents" };
  if (summary.flaggedCitationCount > 0) return { key: "flagged", tab: "review" };
  if (draftCount === 0) return { key: "noDrafts", tab: "drafts" };
  return { key: "ready" };
}
