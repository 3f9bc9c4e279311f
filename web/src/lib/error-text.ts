// The text of a failure as the user sees it: native failures reject with
// their message text, front-end failures with an Error. An empty text yields
// `fallback`.
export function errorText(error: unknown, fallback: string): string {
  const text = error instanceof Error ? error.message : String(error ?? "");
  return text === "" ? fallback : text;
}
