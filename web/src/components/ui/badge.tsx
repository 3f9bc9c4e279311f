import type { ReactNode } from "react";

export type BadgeVariant = "default" | "primary" | "success" | "warning" | "error" | "flagged";

const variantClass: Record<BadgeVariant, string> = {
  default: "badge-info",
  primary: "badge-primary",
  success: "badge-success",
  warning: "badge-warning",
  error: "badge-error",
  flagged: "badge-outline border-dashed text-ink-2",
};

export function Badge({
  variant = "default",
  size = "md",
  children,
}: {
  variant?: BadgeVariant;
  size?: "sm" | "md";
  children: ReactNode;
}) {
  return <span className={`badge ${variantClass[variant]} ${size === "sm" ? "badge-sm" : ""}`.trim()}>{children}</span>;
}
