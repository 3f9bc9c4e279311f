import { useRouterState } from "@tanstack/react-router";
import { BookOpen, Briefcase, Settings, type LucideIcon } from "lucide-react";
import { useTranslation } from "react-i18next";
import { BrandMark } from "../components/ui/brand-mark";
import { Kbd } from "../components/ui/kbd";
import { NavItem } from "../components/ui/nav-item";
import { isActivePath } from "../lib/active-path";
import { useSystemStatus } from "../features/system/api";

const links: {
  to: "/matters" | "/workflows" | "/settings";
  label: "nav.matters" | "nav.workflows" | "nav.settings";
  icon: LucideIcon;
}[] = [
  { to: "/matters", label: "nav.matters", icon: Briefcase },
  { to: "/workflows", label: "nav.workflows", icon: BookOpen },
  { to: "/settings", label: "nav.settings", icon: Settings },
];

// Below 64rem the sidebar keeps only the brand mark and the icons of its
// links, so the screens beside it keep their working width.
export function Sidebar() {
  const { t } = useTranslation();
  const pathname = useRouterState({ select: (state) => state.location.pathname });
  const status = useSystemStatus();

  return (
    <aside className="flex w-14 shrink-0 flex-col border-r border-line bg-base-200/40 lg:w-56">
      <div className="flex items-center justify-center gap-2 py-3 lg:justify-start lg:px-4">
        <BrandMark />
        <span className="hidden font-doc text-lg font-bold lg:inline">Pellarion</span>
      </div>
      <nav aria-label={t("nav.ariaLabel")} className="flex flex-col gap-0.5 px-2">
        {links.map(({ to, label, icon: Icon }) => {
          return (
            <NavItem key={to} to={to} active={isActivePath(pathname, to)} icon={Icon} label={t(label)} collapsible />
          );
        })}
      </nav>
      <div className="mt-auto hidden flex-col gap-1 px-4 py-3 lg:flex font-record text-[11px] uppercase tracking-wide text-ink-3">
        <div className="flex items-center justify-between">
          <span>{t("commandPalette.label")}</span>
          <Kbd>Ctrl K</Kbd>
        </div>
        {status.data && (
          <div className="flex items-center justify-between" data-testid="version-line">
            <span>{t("version.label")}</span>
            <span className="normal-case">v{status.data.version}</span>
          </div>
        )}
      </div>
    </aside>
  );
}
