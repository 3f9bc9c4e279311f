import { Outlet } from "@tanstack/react-router";
import { useCallback, useEffect, useState } from "react";
import { BetaBadge } from "./beta-badge";
import { CommandPalette, usePaletteKeys } from "./command-palette";
import { Header } from "./header";
import { UpdateBanner } from "../features/updates/update-banner";
import { ReadinessBanner } from "./readiness-banner";
import { Sidebar } from "./sidebar";

// The frame around every screen: it fills the window without scrolling
// itself; only the main area scrolls.
export function AppShell() {
  const [paletteOpen, setPaletteOpen] = useState(false);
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
        <main className="min-h-0 flex-1 overflow-y-auto">
          <Outlet />
        </main>
      </div>
      {paletteOpen && <CommandPalette onClose={() => setPaletteOpen(false)} />}
      <BetaBadge />
    </div>
  );
}
