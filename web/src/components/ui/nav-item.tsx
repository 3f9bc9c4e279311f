import { Link } from "@tanstack/react-router";
import type { LucideIcon } from "lucide-react";
import type { ComponentProps } from "react";

// One link of a navigation list: its icon and label, marked as the current
// page when `active`. A `collapsible` link shows its icon alone on windows
// narrower than 64rem; the label stays for assistive technology and shows as
// the link's tooltip.
export function NavItem({
  to,
  active,
  icon: Icon,
  label,
  className = "",
  collapsible = false,
}: {
  to: ComponentProps<typeof Link>["to"];
  active: boolean;
  icon: LucideIcon;
  label: string;
  className?: string;
  collapsible?: boolean;
}) {
  return (
    <Link
      to={to}
      aria-current={active ? "page" : undefined}
      title={collapsible ? label : undefined}
      className={`flex items-center gap-2 rounded-field px-2 py-1.5 ${
        active ? "bg-primary/10 font-medium text-primary" : "text-ink-2 hover:bg-base-300"
      } ${collapsible ? "justify-center lg:justify-start" : ""} ${className}`.trim()}
    >
      <Icon size={16} aria-hidden="true" className="shrink-0" />
      {collapsible ? <span className="sr-only lg:not-sr-only">{label}</span> : label}
    </Link>
  );
}
