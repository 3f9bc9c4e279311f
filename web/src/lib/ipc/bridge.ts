// The one seam between the front end and the native side. Everything that
// reaches the native side goes through the bridge set here at start-up: the
// WebKit bridge in the application, a scripted fake in tests.
import type { EventHandler, EventName, Unlisten } from "./events";

// Sees the elements of a listing that have arrived so far, while the rest is
// still on its way (a new array each time; never the whole listing).
export type OnPart = (soFar: unknown[]) => void;

export interface Bridge {
  // Resolves with the command's JSON value (null when it has none). A failure
  // of the native side rejects with its message text as a plain string. A
  // bridge may hand a long listing's first elements to `onPart` before that.
  invoke(cmd: string, args: Record<string, unknown>, onPart?: OnPart): Promise<unknown>;
  // Resolves, once the listener is registered, with the operation that
  // removes it.
  listen<E extends EventName>(event: E, handler: EventHandler<E>): Promise<Unlisten>;
}

// Whether a call failed because its answer never reached the page (the
// shell's own text for that), rather than with the native side's message.
export function wasNotAnswered(error: unknown): boolean {
  return typeof error === "string" && /^Command \S+ was not answered$/.test(error);
}

let current: Bridge | undefined;

export function setBridge(bridge: Bridge): void {
  current = bridge;
}

function bridge(): Bridge {
  if (!current) throw new Error("the native bridge has not been set up");
  return current;
}

export function invoke(cmd: string, args: Record<string, unknown>, onPart?: OnPart): Promise<unknown> {
  try {
    return bridge().invoke(cmd, args, onPart);
  } catch (error) {
    return Promise.reject(error);
  }
}

export function listen<E extends EventName>(event: E, handler: EventHandler<E>): Promise<Unlisten> {
  try {
    return bridge().listen(event, handler);
  } catch (error) {
    return Promise.reject(error);
  }
}
