import type { EventHandler, EventName, Unlisten } from "./events";

// Fans each webview event out to the page's listeners, in the order the
// events arrive. A listener that throws is reported and does not keep the
// event from the listeners after it. Listening is page-side only: the native
// side sends every event whether anyone listens or not.
export class EventHub {
  private readonly listeners = new Map<string, { handler: (payload: never) => void }[]>();

  listen<E extends EventName>(event: E, handler: EventHandler<E>): Unlisten {
    const entry = { handler };
    this.listeners.set(event, [...(this.listeners.get(event) ?? []), entry]);
    return () => {
      const rest = (this.listeners.get(event) ?? []).filter((e) => e !== entry);
      if (rest.length > 0) this.listeners.set(event, rest);
      else this.listeners.delete(event);
    };
  }

  emit(event: string, payload: unknown): void {
    for (const { handler } of this.listeners.get(event) ?? []) {
      try {
        (handler as (p: unknown) => void)(payload);
      } catch (error) {
        console.error(`a listener of ${event} failed`, error);
      }
    }
  }

  count(event: EventName): number {
    return this.listeners.get(event)?.length ?? 0;
  }
}
