import { render, screen } from "@testing-library/react";
import { expect, test } from "vitest";
import type { MatterStatus } from "../../lib/ipc";
import { MatterStatusBadge } from "./matter-status-badge";

// Each status's label and badge colour: a live matter in the primary colour,
// a closed one in the success colour.
test.each<[MatterStatus, string, string]>([
  ["active", "Active", "badge-primary"],
  ["diligence", "Due diligence", "badge-info"],
  ["drafting", "Drafting", "badge-warning"],
  ["review", "Under review", "badge-warning"],
  ["on-hold", "On hold", "border-dashed"],
  ["closed", "Closed", "badge-success"],
])("%s reads %s in a small %s badge", (status, label, colour) => {
  render(<MatterStatusBadge status={status} />);
  const badge = screen.getByText(label);
  expect(badge.classList).toContain(colour);
  expect(badge.classList).toContain("badge-sm");
});
