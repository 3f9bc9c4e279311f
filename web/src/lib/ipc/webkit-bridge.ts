import type { Bridge, OnPart } from "./bridge";

// What the native shell places in the page before any of the page's own
// scripts run. It owns the per-launch key and the message handler, so every
// call must go through it:
// - `invoke(cmd, args, onPart)` resolves with the command's value (null when
//   it has none) and rejects with the native message text as a plain string;
//   a listing of megabytes arrives in parts, and `onPart`, when given, sees
//   its elements so far after each part but the last;
// - `listen(event, handler)` resolves, once the shell has registered the
//   listener, with the function that removes it; the handler receives
//   {event, id, payload} for each event, in the order the shell sends them.
export interface ShellApi {
  invoke(cmd: string, args: Record<string, unknown>, onPart?: OnPart): Promise<unknown>;
  listen(event: string, handler: (event: { payload: unknown }) => void): Promise<() => void>;
}

export interface WebkitWindow {
  __PELLARION__?: ShellApi;
}

export function createWebkitBridge(win: WebkitWindow): Bridge {
  const shell = () => {
    if (!win.__PELLARION__) throw new Error("the native bridge is not available in this page");
    return win.__PELLARION__;
  };
  return {
    async invoke(cmd, args, onPart) {
      return shell().invoke(cmd, args, onPart);
    },
    async listen(event, handler) {
      // Screens read the payload only.
      return shell().listen(event, (e) => handler(e.payload as Parameters<typeof handler>[0]));
    },
  };
}
