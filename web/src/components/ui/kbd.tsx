import type { ReactNode } from "react";

export function Kbd({ children }: { children: ReactNode }) {
  return <kbd className="kbd kbd-sm font-record normal-case">{children}</kbd>;
}
