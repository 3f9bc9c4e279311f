import type { Bridge } from "./bridge";
import { EventHub } from "./event-hub";

// The native shell's side of the contract:
// - `window.webkit.messageHandlers.ipc.postMessage({cmd, args})` returns a
//   promise of an envelope, {ok: true, value} or {ok: false, error: text};
// - events arrive in order through `window.__pellarion_emit(name, payload)`,
//   which the shell calls from native code.
interface IpcHandler {
  postMessage(message: { cmd: string; args: unknown }): Promise<unknown>;
}

export interface WebkitWindow {
  webkit?: { messageHandlers?: { ipc?: IpcHandler } };
  __pellarion_emit?: (event: string, payload: unknown) => void;
}

export function createWebkitBridge(win: WebkitWindow): Bridge {
  const hub = new EventHub();
  win.__pellarion_emit = (event, payload) => hub.emit(event, payload);
  return {
    async invoke(cmd, args) {
      const handler = win.webkit?.messageHandlers?.ipc;
      if (!handler) throw new Error(`the native bridge is not available for ${cmd}`);
      // A value that cannot be serialised would leave the native reply
      // pending forever; JSON text is all the native side reads anyway.
      const reply = await handler.postMessage({ cmd, args: JSON.parse(JSON.stringify(args)) });
      return unwrapEnvelope(cmd, reply);
    },
    listen(event, handler) {
      return Promise.resolve(hub.listen(event, handler));
    },
  };
}

export function unwrapEnvelope(cmd: string, reply: unknown): unknown {
  if (typeof reply === "object" && reply !== null && "ok" in reply) {
    const envelope = reply as { ok: unknown; value?: unknown; error?: unknown };
    if (envelope.ok === true) return envelope.value ?? null;
    // Native failures reach the caller as their message text itself, not as
    // an Error object: screens show them unchanged.
    if (envelope.ok === false && typeof envelope.error === "string") throw envelope.error;
  }
  throw new Error(`the native side sent a malformed reply to ${cmd}`);
}
