import { describe, expect, test } from "vitest";
import { runExtractionQueue } from "./extraction-queue";

// An extraction whose answer the test gives when it likes.
function controlledExtract() {
  const pending = new Map<string, { resolve: () => void; reject: (error: unknown) => void }>();
  const started: string[] = [];
  const extract = (id: string) =>
    new Promise<void>((resolve, reject) => {
      started.push(id);
      pending.set(id, { resolve, reject });
    });
  const settle = async (id: string, ok: boolean) => {
    const call = pending.get(id)!;
    pending.delete(id);
    if (ok) call.resolve();
    else call.reject("the file could not be read");
    // Let the worker take its next id.
    await new Promise((resolve) => setTimeout(resolve, 0));
  };
  return { extract, started, inFlight: () => [...pending.keys()], settle };
}

const ids = Array.from({ length: 10 }, (_, i) => `d${i + 1}`);

describe("extraction queue", () => {
  test("keeps at most four in flight, strictly in order; a failure does not stop the rest", async () => {
    const fake = controlledExtract();
    const extracted: string[] = [];
    let finished = false;
    const run = runExtractionQueue(ids, fake.extract, (id) => extracted.push(id)).then(() => (finished = true));

    expect(fake.inFlight()).toEqual(["d1", "d2", "d3", "d4"]);
    await fake.settle("d3", false);
    expect(fake.inFlight()).toEqual(["d1", "d2", "d4", "d5"]);
    await fake.settle("d1", true);
    expect(fake.inFlight()).toEqual(["d2", "d4", "d5", "d6"]);
    for (const id of ids.slice(1)) {
      if (id === "d3") continue;
      expect(fake.inFlight().length).toBeLessThanOrEqual(4);
      await fake.settle(id, id !== "d8");
    }
    await run;
    expect(finished).toBe(true);
    expect(fake.started).toEqual(ids);
    expect(extracted).toEqual(["d1", "d2", "d4", "d5", "d6", "d7", "d9", "d10"]);
  });

  test.each([
    [[], []],
    [
      ["d1", "d2"],
      ["d1", "d2"],
    ],
  ])("starts one worker per id up to four: %j", async (given, firstInFlight) => {
    const fake = controlledExtract();
    const run = runExtractionQueue(given, fake.extract, () => {});
    expect(fake.inFlight()).toEqual(firstInFlight);
    for (const id of given) await fake.settle(id, true);
    await run;
  });

  test("queues started by separate actions run side by side", async () => {
    const fake = controlledExtract();
    const first = runExtractionQueue(ids.slice(0, 5), fake.extract, () => {});
    const second = runExtractionQueue(["x1"], fake.extract, () => {});
    expect(fake.inFlight()).toEqual(["d1", "d2", "d3", "d4", "x1"]);
    for (const id of [...ids.slice(0, 5), "x1"]) await fake.settle(id, true);
    await Promise.all([first, second]);
  });
});
