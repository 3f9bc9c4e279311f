import { expect, test } from "vitest";
import { failureReason } from "./failure-reason";

// The provider errors as the native side words them, by what a lawyer can do.
test.each([
  ["Failed to connect to 127.0.0.1 port 41234 after 0 ms: Couldn't connect to server", "connect"],
  ["Could not resolve host: api.example.invalid", "connect"],
  ["timeout: no response from the server within 120 s", "timeout"],
  ["timeout: the response stalled: nothing received for 120 s", "timeout"],
  ["Anthropic API error: invalid x-api-key", "key"],
  ["OpenAI API error: HTTP 401 Unauthorized", "key"],
  ["Gemini API error: HTTP 429 Too Many Requests", "busy"],
  ["Anthropic API error: Overloaded", "busy"],
  ["OpenAI API error: HTTP 503 Service Unavailable", "busy"],
  ["the provider's answer could not be read", "other"],
  ["", "other"],
  [undefined, "other"],
])("%s reads as %s", (error, reason) => {
  expect(failureReason(error)).toBe(reason);
});
