import type { Bridge, OnPart } from "../lib/ipc/bridge";
import type { EventName, EventPayloads } from "../lib/ipc/events";

type Answer = (args: Record<string, unknown>, onPart?: OnPart) => unknown;
type Listener = { event: string; handler: (payload: never) => void };

// A scripted stand-in for the native side. Each command answers what the
// test scripted for it: a value, a function of the arguments, or a failure
// (a plain message text, as the native side rejects); a function may hand a
// listing's first elements to the caller's `onPart`. Calls are recorded in
// order; `emit` sends an event to the page's listeners as the shell would.
export class FakeBridge implements Bridge {
  readonly calls: { cmd: string; args: Record<string, unknown> }[] = [];
  private readonly answers = new Map<string, Answer>();
  private listeners: Listener[] = [];
  private listenGate: Promise<void> = Promise.resolve();

  answer(cmd: string, value: unknown): this {
    this.answers.set(cmd, typeof value === "function" ? (value as Answer) : () => value);
    return this;
  }

  fail(cmd: string, message: string): this {
    this.answers.set(cmd, () => Promise.reject(message));
    return this;
  }

  invoke(cmd: string, args: Record<string, unknown>, onPart?: OnPart): Promise<unknown> {
    this.calls.push({ cmd, args });
    const answer = this.answers.get(cmd);
    if (!answer) return Promise.reject(new Error(`no answer scripted for ${cmd}`));
    return Promise.resolve().then(() => answer(args, onPart));
  }

  callsOf(cmd: string): Record<string, unknown>[] {
    return this.calls.filter((call) => call.cmd === cmd).map((call) => call.args);
  }

  async listen<E extends EventName>(event: E, handler: (payload: EventPayloads[E]) => void) {
    await this.listenGate;
    const listener: Listener = { event, handler };
    this.listeners = [...this.listeners, listener];
    return () => {
      this.listeners = this.listeners.filter((l) => l !== listener);
    };
  }

  // Holds every registration until the returned function is called, as a
  // slow native side would.
  holdListens(): () => void {
    let release!: () => void;
    this.listenGate = new Promise((resolve) => (release = resolve));
    return release;
  }

  emit<E extends EventName>(event: E, payload: EventPayloads[E]): void {
    for (const listener of this.listeners) {
      if (listener.event === event) (listener.handler as (p: unknown) => void)(payload);
    }
  }

  listenerCount(event: EventName): number {
    return this.listeners.filter((l) => l.event === event).length;
  }
}
