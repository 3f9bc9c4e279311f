import { useEffect, useState } from "react";

const wideQuery = "(min-width: 48rem)";

// True while the window is at least 48rem wide, where lists show as grids;
// narrower windows show cards. Follows the window as it is resized.
export function useWideLayout(): boolean {
  const [wide, setWide] = useState(() => window.matchMedia?.(wideQuery).matches ?? true);
  useEffect(() => {
    const query = window.matchMedia?.(wideQuery);
    if (!query) return;
    const onChange = () => setWide(query.matches);
    query.addEventListener?.("change", onChange);
    return () => query.removeEventListener?.("change", onChange);
  }, []);
  return wide;
}
