import { hashKey, type QueryKey } from "@tanstack/react-query";
import { useSyncExternalStore } from "react";

// The first rows of a long listing while the rest of it is still arriving
// (the bridge hands a listing of megabytes over in parts), for the one screen
// that shows them at once: the roster, a data room's Documents tab. The
// listing's query holds only whole listings, so no other screen, count or
// background step ever sees part of one.

const shown = new Map<string, unknown[]>();
const listeners = new Set<() => void>();

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function setFirstRows(key: string, rows: unknown[] | undefined): void {
  if (rows === undefined) {
    if (!shown.delete(key)) return;
  } else {
    shown.set(key, rows);
  }
  for (const listener of listeners) listener();
}

// Runs `read`, the listing's read under `queryKey`, keeping what has arrived
// of it for useFirstRows until the query holds the whole listing: it takes it
// in the microtasks after the read, so the rows go in the next task, and a
// screen going from the first rows to the whole list never falls back to its
// loading state in between. A failed read drops them at once.
export async function readShowingFirstRows<T>(
  queryKey: QueryKey,
  read: (onPart: (soFar: T[]) => void) => Promise<T[]>,
): Promise<T[]> {
  const key = hashKey(queryKey);
  let last: T[] | undefined;
  const dropOwn = () => {
    if (last !== undefined && shown.get(key) === last) setFirstRows(key, undefined);
  };
  try {
    const whole = await read((soFar) => {
      last = soFar;
      setFirstRows(key, soFar);
    });
    setTimeout(dropOwn, 0);
    return whole;
  } catch (error) {
    dropOwn();
    throw error;
  }
}

// What has arrived so far of the listing read under `queryKey`; undefined
// when none is arriving. Screens take the query's whole listing over these
// whenever it has one.
export function useFirstRows<T>(queryKey: QueryKey): T[] | undefined {
  const key = hashKey(queryKey);
  return useSyncExternalStore(subscribe, () => shown.get(key) as T[] | undefined);
}
