import type { KeyboardEvent } from "react";

// Enter in a single-line field of a form runs `submit` (text areas keep
// their new lines).
export function enterSubmits(submit: () => void) {
  return (event: KeyboardEvent<HTMLFormElement>) => {
    if (event.key !== "Enter" || !(event.target instanceof HTMLInputElement)) return;
    event.preventDefault();
    submit();
  };
}
