import { Outlet } from "@tanstack/react-router";
import { useCallback, useEffect, useRef, useState } from "react";
import { BetaBadge } from "./beta-badge";
import { CommandPalette, usePaletteKeys } from "./command-palette";
import { Header } from "./header";
import { UpdateBanner } from "../features/updates/update-banner";
import { ReadinessBanner } from "./readiness-banner";
import { Sidebar } from "./sidebar";
import { useScrollReset } from "../lib/use-scroll-reset";

// The frame around every screen: it fills the window without scrolling
// itself; only the main area scrolls. A new screen starts at its top, not
// where the last one was left. The main area keeps room at its foot, so the
// end of every screen scrolls clear of the beta badge. (The room is inside
// the scrolling area, not a strip below it, so the area still reaches the
// window's edge, where the test driver looks for what it has scrolled to.)
export function AppShell() {
  const [paletteOpen, setPaletteOpen] = useState(false);
  const main = useRef<HTMLElement>(null);
  useScrollReset(main);
  const updatePalette = useCallback((update: (open: boolean) => boolean) => setPaletteOpen(update), []);
  usePaletteKeys(updatePalette);

  // Tells whoever drives the page (the native shell's tests) that the frame is up.
  useEffect(() => {
    document.documentElement.dataset.ready = "true";
  }, []);

  return (
    <div className="app-shell flex h-full overflow-hidden bg-base-100 text-base-content">
      <Sidebar />
      <div className="flex min-w-0 flex-1 flex-col">
        <Header onOpenPalette={() => setPaletteOpen(true)} />
        <ReadinessBanner />
        <UpdateBanner />
        {/* Focusable from code only: it takes focus when a dialog closes
            after its opener went away. */}
        <main ref={main} tabIndex={-1} className="min-h-0 flex-1 overflow-y-auto pb-8 outline-none">
          <Outlet />
        </main>
      </div>
      {paletteOpen && <CommandPalette onClose={() => setPaletteOpen(false)} />}
      <BetaBadge />
    </div>
  );
}
