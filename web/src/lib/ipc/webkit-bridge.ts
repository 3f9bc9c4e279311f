import type { Bridge } from "./bridge";

// What the native shell places in the page before any of the page's own
// scripts run. It owns the per-launch key and the message handler, so every
// call must go through it:
// - `invoke(cmd, args)` resolves with the command's value (null when it has
//   none) and rejects with the native message text as a plain string;
// - `listen(event, handler)` resolves, once the shell has registered the
//   listener, with the function that removes it; the handler receives
//   {event, id, payload} for each event, in the order the shell sends them.
export interface ShellApi {
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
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
    async invoke(cmd, args) {
      return shell().invoke(cmd, args);
    },
    async listen(event, handler) {
      // Screens read the payload only.
      return shell().listen(event, (e) => handler(e.payload as Parameters<typeof handler>[0]));
    },
  };
}
