// tools/fake-provider on an ephemeral port of 127.0.0.1, scripted through its
// control API. `env` points all four providers of the app at it, each under
// its own path ("/openai", "/anthropic", ...), so a route reads
// "GET /openai/models".

import { spawn } from "node:child_process";
import { dirname, join } from "node:path";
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
  const child = spawn("python3", [SCRIPT], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const url = await new Promise((done, fail) => {
    let text = "";
    child.stdout.on("data", (chunk) => {
      text += chunk;
      const match = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(text);
      if (match) done(match[1]);
    });
    child.once("exit", () => fail(new Error(`the fake provider ended: ${text}`)));
  });
  const control = async (method, path, body) => {
    const response = await fetch(`${url}/_fake/${path}`, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return response.json();
  };
  const env = {};
  for (const provider of ["anthropic", "gemini", "openai", "fireworks"]) {
    env[`SKEIN_${provider.toUpperCase()}_BASE_URL`] = `${url}/${provider}`;
  }
  return {
    url,
    env,
    // Appends replies to "<METHOD> <path>".
    script: (route, replies) => control("POST", "script", { routes: { [route]: replies } }),
    requests: async () => (await control("GET", "requests")).requests,
    // {count, in_flight, max_in_flight}: requests answered or in progress, and the most at once.
    stats: () => control("GET", "stats"),
    stop: () => child.kill("SIGTERM"),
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

// The app's environment for a run whose every job goes to `provider`'s API
// ("anthropic", "openai", ...) at `baseUrl` under `model`, with a test key.
export function modelRouting(provider, baseUrl, model) {
  const name = provider.toUpperCase();
  return {
    PELLARION_PROVIDER: provider,
    PELLARION_MODEL: model,
    [`SKEIN_${name}_BASE_URL`]: baseUrl,
    [`${name}_API_KEY`]: `key-${provider}`,
  };
}
