import { useEffect, useRef } from "react";
import { listen } from "./bridge";
import type { EventHandler, EventName } from "./events";
import { subscribe, type Registration } from "./subscribe";

// Subscribes a screen to webview events for as long as it shows `subjectId`
// (its matter, table or draft). The handlers may change on every render;
// each event reaches the latest ones. A new subject id starts a new
// subscription after the old one is removed.
export function useWebviewEvents(subjectId: string, registrations: readonly Registration[]): void {
  const latest = useRef(registrations);
  useEffect(() => {
    latest.current = registrations;
  });
  const events = registrations.map(([event]) => event).join(",");

  useEffect(() => {
    const names = events.split(",") as EventName[];
    const forwarding = names.map((event, index) => {
      const forward: EventHandler<typeof event> = (payload) => {
        const handler = latest.current[index]?.[1] as ((p: unknown) => void) | undefined;
        handler?.(payload);
      };
      return [event, forward] as Registration;
    });
    return subscribe(listen, forwarding);
  }, [subjectId, events]);
}
