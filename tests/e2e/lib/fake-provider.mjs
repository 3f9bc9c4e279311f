// Starts tools/fake-provider on an ephemeral port of 127.0.0.1 for one test
// file, scripts its replies and reads its counters. The app reaches it
// through the provider's base-address override.

import { spawn } from "node:child_process";
import { dirname, join } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const SCRIPT = join(
  dirname(fileURLToPath(import.meta.url)),
  "..",
  "..",
  "..",
  "tools",
  "fake-provider",
  "fake_provider.py",
);

export async function startFakeProvider() {
  const child = spawn("python3", [SCRIPT], { stdio: ["ignore", "pipe", "inherit"] });
  const url = await new Promise((done, fail) => {
    child.once("exit", (code) => fail(new Error(`fake provider exited with ${code}`)));
    createInterface({ input: child.stdout }).once("line", (line) => {
      const found = /listening on (\S+)/.exec(line);
      if (found) done(found[1]);
      else fail(new Error(`unexpected fake provider output: ${line}`));
    });
  });
  const control = async (method, path, body) => {
    const response = await fetch(`${url}${path}`, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return response.json();
  };
  return {
    url,
    // Appends `replies` to the route "POST /v1/messages" and the like.
    script: (route, replies) => control("POST", "/_fake/script", { routes: { [route]: replies } }),
    stats: () => control("GET", "/_fake/stats"),
    stop: () => child.kill("SIGKILL"),
  };
}

// A streamed Anthropic reply of `text`, given only to a request whose body
// contains `match`, after `delayMs`.
export function anthropicReply(match, text, delayMs = 0) {
  return {
    match,
    delay_ms: delayMs,
    sse: [
      { type: "message_start", message: { usage: { input_tokens: 10 } } },
      { type: "content_block_delta", index: 0, delta: { type: "text_delta", text } },
      { type: "message_delta", delta: { stop_reason: "end_turn" }, usage: { output_tokens: 5 } },
    ],
  };
}
