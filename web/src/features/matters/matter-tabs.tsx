import { Link, useRouterState } from "@tanstack/react-router";
import {
  Files,
  LayoutDashboard,
  MessagesSquare,
  PenLine,
  ShieldCheck,
  SlidersHorizontal,
  Table,
  type LucideIcon,
} from "lucide-react";
import { useTranslation } from "react-i18next";
import type { MatterTab } from "./overview-next-step";

// Where each tab of a matter leads, below /matters/{id}.
const tabPaths = {
  overview: "",
  documents: "/documents",
  chat: "/chat",
  review: "/reviews",
  tables: "/tables",
  drafts: "/drafts",
  settings: "/settings",
} as const;

export const tabRoutes = {
  overview: "/matters/$matterId",
  documents: "/matters/$matterId/documents",
  chat: "/matters/$matterId/chat",
  review: "/matters/$matterId/reviews",
  tables: "/matters/$matterId/tables",
  drafts: "/matters/$matterId/drafts",
  settings: "/matters/$matterId/settings",
} as const;

const tabs: { tab: MatterTab; icon: LucideIcon }[] = [
  { tab: "overview", icon: LayoutDashboard },
  { tab: "documents", icon: Files },
  { tab: "chat", icon: MessagesSquare },
  { tab: "review", icon: ShieldCheck },
  { tab: "tables", icon: Table },
  { tab: "drafts", icon: PenLine },
  { tab: "settings", icon: SlidersHorizontal },
];

export function matterTabHref(matterId: string, tab: MatterTab): string {
  return `/matters/${encodeURIComponent(matterId)}${tabPaths[tab]}`;
}

// Overview is active on its own path only; every other tab on its path and
// below it (Documents stays active in the viewer).
export function isTabActive(pathname: string, matterId: string, tab: MatterTab): boolean {
  const base = matterTabHref(matterId, "overview");
  const path = pathname.endsWith("/") && pathname.length > 1 ? pathname.slice(0, -1) : pathname;
  if (tab === "overview") return path === base;
  const own = matterTabHref(matterId, tab);
  return path === own || path.startsWith(`${own}/`);
}

export function MatterTabs({ matterId, counts }: { matterId: string; counts: Partial<Record<MatterTab, number>> }) {
  const { t } = useTranslation("matters");
  const pathname = useRouterState({ select: (state) => state.location.pathname });
  return (
    // Seven tabs beside the sidebar of a 768 px window: below 1024 px they drop
    // their icons and tighten, and should the labels still not fit (large
    // counts) they wrap to a second row rather than hide off the edge.
    <nav aria-label={t("detail.tabs.ariaLabel")} className="flex flex-wrap border-b border-line px-2 lg:gap-1 lg:px-4">
      {tabs.map(({ tab, icon: Icon }) => {
        const active = isTabActive(pathname, matterId, tab);
        const count = counts[tab];
        return (
          <Link
            key={tab}
            to={tabRoutes[tab]}
            params={{ matterId }}
            activeOptions={{ exact: tab === "overview" }}
            aria-current={active ? "page" : undefined}
            className={`flex shrink-0 items-center gap-1.5 border-b-2 px-2 py-2 text-[0.8125rem] lg:px-3 lg:text-sm ${
              active
                ? "border-primary font-medium text-primary"
                : "border-transparent text-ink-2 hover:text-base-content"
            }`}
          >
            <Icon size={15} aria-hidden="true" className="hidden lg:block" />
            {t(`detail.tabs.${tab}`)}
            {count !== undefined && <span className="text-xs text-ink-3">({count})</span>}
          </Link>
        );
      })}
    </nav>
  );
}
