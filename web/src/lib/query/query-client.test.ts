import { QueryObserver } from "@tanstack/react-query";
import { describe, expect, test } from "vitest";
import { createQueryClient, neverSucceeds } from "./query-client";

describe("query cache retries", () => {
  test.each([
    ["an unknown command", "Command list_provider_key_states not found", true],
    ["an argument error", "invalid args `tier` for command `set_model_tier`: unknown variant `x`", true],
    ["a store failure", "database is locked", false],
    ["an ask failure", "actor is dead — cannot send message", false],
    ["a message that only mentions a command", "the Command x not found yet", false],
    ["a front-end error", new Error("Command x not found"), true],
  ])("%s", (_name, error, permanent) => {
    expect(neverSucceeds(error)).toBe(permanent);
  });

  // The cache's own rule, with the waits between attempts taken out.
  async function attempts(failure: string): Promise<number> {
    const client = createQueryClient(() => {});
    client.setDefaultOptions({ queries: { ...client.getDefaultOptions().queries, retryDelay: 0 } });
    let calls = 0;
    const observer = new QueryObserver(client, {
      queryKey: ["t"],
      queryFn: () => {
        calls += 1;
        return Promise.reject(failure);
      },
    });
    await new Promise<void>((resolve) => {
      const stop = observer.subscribe((result) => {
        if (result.isError) {
          stop();
          resolve();
        }
      });
    });
    return calls;
  }

  test("a failure that can never succeed is asked once; another is retried three times", async () => {
    expect(await attempts("Command list_activity not found")).toBe(1);
    expect(await attempts("invalid args `provider` for command `list_provider_models`: x")).toBe(1);
    expect(await attempts("database is locked")).toBe(4);
  });
});
