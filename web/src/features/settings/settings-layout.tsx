import { Outlet, useRouterState } from "@tanstack/react-router";
import { Activity, Cpu, History, LibraryBig, ShieldCheck, type LucideIcon } from "lucide-react";
import { useRef } from "react";
import { useTranslation } from "react-i18next";
import { isActivePath } from "../../lib/active-path";
import { useScrollReset } from "../../lib/use-scroll-reset";
import { NavItem } from "../../components/ui/nav-item";

const sections: {
  to: "/settings/model-access" | "/settings/corpus" | "/settings/privacy" | "/settings/status" | "/settings/activity";
  label: "nav.modelAccess" | "nav.corpus" | "nav.privacy" | "nav.status" | "nav.activity";
  icon: LucideIcon;
}[] = [
  { to: "/settings/model-access", label: "nav.modelAccess", icon: Cpu },
  { to: "/settings/corpus", label: "nav.corpus", icon: LibraryBig },
  { to: "/settings/privacy", label: "nav.privacy", icon: ShieldCheck },
  { to: "/settings/status", label: "nav.status", icon: Activity },
  { to: "/settings/activity", label: "nav.activity", icon: History },
];

// The settings frame: the section links across the top on narrow windows, a
// column at the left on wide ones, and the chosen section beside them. The
// section area scrolls by itself and is a size container, so the sections
// lay out by its width rather than the window's. Each section opens at its
// top, and the area takes keyboard focus so a section with nothing to press
// can still be scrolled from the keyboard.
export default function SettingsLayout() {
  const { t } = useTranslation("settings");
  const pathname = useRouterState({ select: (state) => state.location.pathname });
  const section = useRef<HTMLDivElement>(null);
  useScrollReset(section);
  return (
    <div className="flex h-full min-h-0 flex-col">
      <header className="border-b border-line px-6 py-4">
        <h1 className="font-doc text-2xl">{t("page.heading")}</h1>
        <p className="text-ink-2">{t("page.subheading")}</p>
      </header>
      <div className="flex min-h-0 flex-1 flex-col md:flex-row">
        <nav
          aria-label={t("nav.ariaLabel")}
          className="flex shrink-0 gap-1 overflow-x-auto border-b border-line p-2 md:w-52 md:flex-col md:border-r md:border-b-0"
        >
          {sections.map(({ to, label, icon }) => (
            <NavItem
              key={to}
              to={to}
              active={isActivePath(pathname, to)}
              icon={icon}
              label={t(label)}
              className="shrink-0"
            />
          ))}
        </nav>
        <div
          ref={section}
          tabIndex={0}
          className="@container min-h-0 min-w-0 flex-1 overflow-y-auto"
          data-testid="settings-section"
        >
          <Outlet />
        </div>
      </div>
    </div>
  );
}
