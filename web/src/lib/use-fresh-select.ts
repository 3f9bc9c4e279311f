import { useRef } from "react";

// WebKit fires no change event when the option last chosen by hand is chosen
// again after the page has set the select to another value (a reset, a
// cleared route): the choice shows, but nothing hears of it. A controlled
// select whose value the page can set takes `key` from here: once its value
// moves away from the last hand-made choice, the next render makes a new
// element, which has no such memory. `picked` records each hand-made choice.
export function useFreshSelect(value: string): { key: number; picked: (value: string) => void } {
  const lastPicked = useRef<string | null>(null);
  const generation = useRef(0);
  if (lastPicked.current !== null && lastPicked.current !== value) {
    lastPicked.current = null;
    generation.current += 1;
  }
  return {
    key: generation.current,
    picked: (chosen) => {
      lastPicked.current = chosen;
    },
  };
}
