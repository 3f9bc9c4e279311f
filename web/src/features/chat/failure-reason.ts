// What a lawyer can do about a reply that failed, read from the provider's
// own error text (an HTTP client or service message such as "Failed to
// connect to … port …: Connection refused" or "… API error: HTTP 429 Too Many
// Requests"). The raw text stays available as the turn's details.
export type FailureReason = "connect" | "timeout" | "key" | "busy" | "other";

const patterns: [FailureReason, RegExp][] = [
  ["timeout", /^timeout:|timed out|no response from the server within|the response stalled/i],
  [
    "connect",
    /could not resolve|couldn't resolve|failed to connect|could not connect|couldn't connect|connection refused|network is unreachable|could not reach/i,
  ],
  ["key", /\bHTTP 40[13]\b|api[ -]?key|x-api-key|unauthori[sz]ed|authentication|forbidden|permission/i],
  ["busy", /\bHTTP (429|5\d\d)\b|overloaded|rate.?limit|too many requests|unavailable/i],
];

export function failureReason(error: string | undefined): FailureReason {
  const text = error ?? "";
  return patterns.find(([, pattern]) => pattern.test(text))?.[0] ?? "other";
}
