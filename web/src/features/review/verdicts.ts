import type { BadgeVariant } from "../../components/ui/badge";
import type { VerificationStatus } from "../../lib/ipc";

// How each verdict shows: its status text (review:status.*) and badge look.
type StatusKey = "status.verified" | "status.verifiedFromOcr" | "status.flagged" | "status.pending";

export const verdicts: Record<VerificationStatus, { text: StatusKey; badge: BadgeVariant }> = {
  verified: { text: "status.verified", badge: "success" },
  "verified-from-ocr": { text: "status.verifiedFromOcr", badge: "success" },
  "not-found": { text: "status.flagged", badge: "flagged" },
  pending: { text: "status.pending", badge: "default" },
};

// Rows whose quote was not found; pending ones are not flagged.
export function flaggedCount(rows: readonly { verification: VerificationStatus }[]): number {
  return rows.filter((row) => row.verification === "not-found").length;
}
