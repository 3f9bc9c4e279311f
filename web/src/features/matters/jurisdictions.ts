import { i18n } from "../../i18n";
import { jurisdictionCodes, type Jurisdiction, type MatterStatus } from "../../lib/ipc";
import type { BadgeVariant } from "../../components/ui/badge";

export { jurisdictionCodes };

// The name of a jurisdiction as every matter screen shows it.
export function jurisdictionLabel(code: Jurisdiction): string {
  return i18n.t(`matters:jurisdiction.${code}`);
}

// Each status's label and badge colour: a live matter in the primary colour,
// work under way as a caution, one on hold dashed, a closed one done.
export const statusDisplay: Record<
  MatterStatus,
  { label: "active" | "diligence" | "drafting" | "review" | "onHold" | "closed"; variant: BadgeVariant }
> = {
  active: { label: "active", variant: "primary" },
  diligence: { label: "diligence", variant: "default" },
  drafting: { label: "drafting", variant: "warning" },
  review: { label: "review", variant: "warning" },
  "on-hold": { label: "onHold", variant: "flagged" },
  closed: { label: "closed", variant: "success" },
};
