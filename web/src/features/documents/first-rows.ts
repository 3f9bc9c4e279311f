import { useSyncExternalStore } from "react";
import type { Document } from "../../lib/ipc";

// The first documents of a matter's list while the rest of a long listing is
// still arriving, for the Documents tab alone: it can show its first rows at
// once. The list itself (its query) holds only whole listings, so no other
// screen, count or background step ever sees part of one.

const shown = new Map<string, Document[]>();
const listeners = new Set<() => void>();

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

// Records what has arrived of `matterId`'s listing; undefined once it has all
// arrived or failed.
export function setFirstRows(matterId: string, rows: Document[] | undefined): void {
  if (rows === undefined) {
    if (!shown.delete(matterId)) return;
  } else {
    shown.set(matterId, rows);
  }
  for (const listener of listeners) listener();
}

export function useFirstRows(matterId: string): Document[] | undefined {
  return useSyncExternalStore(subscribe, () => shown.get(matterId));
}
