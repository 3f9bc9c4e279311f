// @vitest-environment node
import { describe, expect, test } from "vitest";
import { createClient, type Client } from "./client";

const draft = { id: "r1", matterId: "m1", title: "SPA", sections: [], createdAt: "t0", updatedAt: "t1" };
const column = { id: "c1", name: "Date", prompt: "When?", format: "date" };
const table = { id: "t1", matterId: "m1", name: "Leases", columns: [column], createdAt: "t0", updatedAt: "t1" };
const cell = { rowDocumentId: "d1", columnId: "c1", state: "done", value: "2024" };
const workflow = { id: "w1", name: "NDA", body: "b", createdAt: "t0", updatedAt: "t1" };

function answering(value: unknown): Client {
  return createClient(async () => value);
}

async function failure(pending: Promise<unknown>): Promise<Error> {
  const error = await pending.then(
    () => undefined,
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(Error);
  return error as Error;
}

describe("checked results", () => {
  test("an empty list passes", async () => {
    await expect(answering([]).draftsApi.listDrafts("m1")).resolves.toEqual([]);
    await expect(answering([]).workflowsApi.listWorkflows()).resolves.toEqual([]);
  });

  test("a workflow without columns and origin takes the defaults", async () => {
    const [read] = await answering([workflow]).workflowsApi.listWorkflows();
    expect(read.columns).toEqual([]);
    expect(read.origin).toEqual({ kind: "authored" });
  });

  test.each([
    ["origin null", { ...workflow, origin: null }, "origin"],
    ["columns null", { ...workflow, columns: null }, "columns"],
    ["shipped origin without its hash", { ...workflow, origin: { kind: "shipped", catalogVersion: "1" } }, "origin"],
    ["unknown origin kind", { ...workflow, origin: { kind: "bought" } }, "origin"],
    ["column with an unknown format", { ...workflow, columns: [{ ...column, format: "money" }] }, "columns[0].format"],
  ])("a workflow with %s is refused", async (_case, value, path) => {
    const error = await failure(answering(value).workflowsApi.getWorkflow("w1"));
    expect(error.message).toContain(path);
  });

  test("a draft without a brief passes and has none; unknown fields vanish", async () => {
    const read = await answering({
      ...draft,
      extra: 1,
      sections: [{ id: "s", title: "t", brief: "b", x: 2 }],
    }).draftsApi.createDraft("m1", "SPA");
    expect(read).toEqual({ ...draft, sections: [{ id: "s", title: "t", brief: "b" }] });
    expect("brief" in read).toBe(false);
  });

  test.each([
    ["a null brief", { ...draft, brief: null }, "wrong type at brief: expected string, received null"],
    ["no sections", { ...draft, sections: undefined }, "lacks the key sections"],
    ["a numeric title", { ...draft, title: 7 }, "wrong type at title: expected string, received 7"],
    ["null itself", null, "expected object, received null"],
  ])("a draft with %s is refused with a message naming the problem", async (_case, value, message) => {
    const error = await failure(answering(value).draftsApi.createDraft("m1", "SPA"));
    expect(error.message).toContain(message);
  });

  test("a grid cell with a null value is refused; the same cell without the key passes", async () => {
    const grid = (c: object) => ({ table, rowDocumentIds: ["d1"], cells: [c] });
    const error = await failure(answering(grid({ ...cell, value: null })).tabularApi.getGrid("t1"));
    expect(error.message).toContain("cells[0].value");
    const { value: _dropped, ...started } = { ...cell, state: "generating" };
    await expect(answering(grid(started)).tabularApi.getGrid("t1")).resolves.toEqual(grid(started));
  });

  test.each([
    [
      "a NaN citation number",
      { ...cell, citation: { number: Number.NaN, label: "[1]" } },
      "cells[0].citation.number: expected number, received NaN",
    ],
    [
      "an unknown state",
      { ...cell, state: "queued" },
      'cells[0].state: expected one of "pending", "generating", "done", "error", received "queued"',
    ],
  ])("a grid with %s is refused", async (_case, badCell, path) => {
    const error = await failure(answering({ table, rowDocumentIds: [], cells: [badCell] }).tabularApi.getGrid("t1"));
    expect(error.message).toContain(path);
  });

  test("the draft view checks its nested records", async () => {
    const view = {
      draft,
      sectionsContent: [{ sectionId: "s", state: "done", text: "x" }],
      warnings: [{ nodeNumber: "1.", kind: "placeholder", snippet: "[x]" }],
      numbered: [{ number: "1.", text: "x" }],
    };
    await expect(answering(view).draftsApi.getDraftView("r1")).resolves.toEqual(view);
    const badKind = { ...view, warnings: [{ nodeNumber: "1.", kind: "typo", snippet: "" }] };
    expect((await failure(answering(badKind).draftsApi.getDraftView("r1"))).message).toContain("warnings[0].kind");
  });

  test("the chat scope, tables, columns and sections are checked", async () => {
    await expect(
      answering({ matterId: "m1", documentIds: ["d"] }).chatApi.getChatScope({ matterId: "m1" }),
    ).resolves.toEqual({ matterId: "m1", documentIds: ["d"] });
    await failure(answering({ matterId: "m1" }).chatApi.getChatScope({ matterId: "m1" }));
    await failure(answering([{ ...table, columns: undefined }]).tabularApi.listTables("m1"));
    await failure(answering({ ...column, prompt: null }).tabularApi.addColumn("t1", "a", "b", "date"));
    await failure(answering({ id: "s", title: "t" }).draftsApi.addSection("r1", "t", "b"));
  });

  test("a rendered draft becomes a byte array of the same length; other lists are refused", async () => {
    const bytes = await answering([80, 75, 3, 4, 255]).draftsApi.renderDraft("r1");
    expect(bytes).toBeInstanceOf(Uint8Array);
    expect([...bytes]).toEqual([80, 75, 3, 4, 255]);
    await failure(answering([80, "K"]).draftsApi.renderDraft("r1"));
    await failure(answering(null).draftsApi.renderDraft("r1"));
  });

  test("results the client does not check pass through as they arrive", async () => {
    const odd = [{ matter: null, documentCount: "x" }];
    await expect(answering(odd).mattersApi.listMatters()).resolves.toBe(odd);
  });
});
