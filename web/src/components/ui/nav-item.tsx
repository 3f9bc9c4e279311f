import { Link } from "@tanstack/react-router";
import type { LucideIcon } from "lucide-react";
import type { ComponentProps } from "react";

// One link of a navigation list: its icon and label, marked as the current
// page when `active`.
export function NavItem({
  to,
  active,
  icon: Icon,
  label,
  className = "",
}: {
  to: ComponentProps<typeof Link>["to"];
  active: boolean;
  icon: LucideIcon;
  label: string;
  className?: string;
}) {
  return (
    <Link
      to={to}
      aria-current={active ? "page" : undefined}
      className={`flex items-center gap-2 rounded-field px-2 py-1.5 ${
        active ? "bg-primary/10 font-medium text-primary" : "text-ink-2 hover:bg-base-300"
      } ${className}`.trim()}
    >
      <Icon size={16} aria-hidden="true" />
      {label}
    </Link>
  );
}
