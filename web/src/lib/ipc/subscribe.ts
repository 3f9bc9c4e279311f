import type { EventHandler, EventName, Unlisten } from "./events";

export type Registration = { [E in EventName]: readonly [E, EventHandler<E>] }[EventName];
type Listen = <E extends EventName>(event: E, handler: EventHandler<E>) => Promise<Unlisten>;

// Registers `registrations` one after another, each awaited before the next,
// and returns the operation that removes them. Removal may come before the
// registrations have finished (a screen that unmounts at once): whatever is
// registered afterwards is removed as soon as its registration completes, so
// no listener outlives its screen.
export function subscribe(listen: Listen, registrations: readonly Registration[]): Unlisten {
  let cancelled = false;
  const removals: Unlisten[] = [];
  const removeAll = () => removals.splice(0).forEach((remove) => remove());

  void (async () => {
    for (const [event, handler] of registrations) {
      const remove = await listen(event, handler as EventHandler<typeof event>).catch((error: unknown) => {
        console.error(`could not listen to ${event}`, error);
        return undefined;
      });
      if (remove) removals.push(remove);
      if (cancelled) {
        removeAll();
        return;
      }
    }
  })();

  return () => {
    cancelled = true;
    removeAll();
  };
}
