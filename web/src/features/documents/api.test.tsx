import { QueryClientProvider } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { describe, expect, test, vi } from "vitest";
import "../../i18n";
import { setBridge } from "../../lib/ipc";
import { FakeBridge } from "../../test/fake-bridge";
import { testQueryClient } from "../../test/render-app";
import {
  useDetachDocument,
  useDocument,
  useDocumentBytes,
  useExtractDocument,
  useReadScan,
  useTrustFolder,
} from "./api";
import { documentOf, extracted } from "./documents-test-support";

function setup() {
  const bridge = new FakeBridge()
    .answer("trust_matter_directory", null)
    .answer("detach_document", null)
    .answer("extract_document", null)
    .answer("ocr_document", null)
    .answer("get_document", documentOf("d1", "a.pdf"));
  setBridge(bridge);
  const client = testQueryClient();
  const invalidated = vi.spyOn(client, "invalidateQueries");
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  return { bridge, client, invalidated, wrapper };
}

const refreshSet = [["documents", "matter", "m1"], ["files", "matter", "m1"], ["matters", "m1"], ["matters"]];

// A change taking one text, whatever it answers.
type TextChange = () => { mutateAsync: (arg: string) => Promise<unknown> };
type Row = [string, TextChange, string, string, Record<string, unknown>, unknown[][]];

describe("document changes", () => {
  test.each<Row>([
    [
      "trust folder",
      () => useTrustFolder("m1"),
      "/srv/m1",
      "trust_matter_directory",
      { matterId: "m1", path: "/srv/m1" },
      [
        ["files", "matter", "m1"],
        ["matters", "m1"],
      ],
    ],
    [
      "detach",
      () => useDetachDocument("m1"),
      "d1",
      "detach_document",
      { documentId: "d1" },
      [...refreshSet, ["documents", "d1"]],
    ],
    [
      "extract",
      () => useExtractDocument("m1"),
      "d1",
      "extract_document",
      { documentId: "d1" },
      [["documents", "d1"], ["matters"], ["documents", "matter", "m1"]],
    ],
    [
      "read scan",
      () => useReadScan("m1"),
      "d1",
      "ocr_document",
      { documentId: "d1" },
      [["documents", "d1"], ["matters"], ["documents", "matter", "m1"]],
    ],
  ])("%s sends its command and marks its keys stale", async (_case, hook, arg, cmd, args, keys) => {
    const { bridge, invalidated, wrapper } = setup();
    const { result } = renderHook(hook, { wrapper });
    await act(() => result.current.mutateAsync(arg));
    expect(bridge.callsOf(cmd)).toEqual([args]);
    expect(invalidated.mock.calls.map(([filters]) => filters?.queryKey)).toEqual(keys);
  });

  // A data room's list is megabytes: an extract or a read scan reads the one
  // document again and puts it in its place; the list is read again whole only
  // when the one document cannot be had.
  test.each([
    ["extract", () => useExtractDocument("m1")],
    ["read scan", () => useReadScan("m1")],
  ])("%s puts the changed document in the kept list", async (_case, hook) => {
    const { bridge, client, invalidated, wrapper } = setup();
    bridge.answer("get_document", documentOf("d1", "a.pdf", { extraction: extracted }));
    const other = documentOf("d2", "b.pdf");
    client.setQueryData(["documents", "matter", "m1"], [documentOf("d1", "a.pdf"), other]);
    const { result } = renderHook(hook, { wrapper });
    await act(() => result.current.mutateAsync("d1"));
    await waitFor(() => expect(bridge.callsOf("get_document")).toEqual([{ documentId: "d1" }]));
    await waitFor(() =>
      expect(client.getQueryData(["documents", "matter", "m1"])).toEqual([
        documentOf("d1", "a.pdf", { extraction: extracted }),
        other,
      ]),
    );
    expect(bridge.callsOf("list_documents")).toEqual([]);
    // The matters too: a new text moves which quotes of the tables are found.
    expect(invalidated.mock.calls.map(([filters]) => filters?.queryKey)).toEqual([["documents", "d1"], ["matters"]]);
  });

  test.each([
    ["the document's read fails", documentOf("d1", "a.pdf"), true],
    ["the document is not in the list", documentOf("d9", "z.pdf"), false],
  ])("the whole list is marked stale when %s", async (_case, listed, failing) => {
    const { bridge, client, invalidated, wrapper } = setup();
    if (failing) {
      bridge.answer("get_document", () => {
        throw "document not found";
      });
    }
    client.setQueryData(["documents", "matter", "m1"], [listed]);
    const { result } = renderHook(() => useExtractDocument("m1"), { wrapper });
    await act(() => result.current.mutateAsync("d1"));
    await waitFor(() =>
      expect(invalidated.mock.calls.map(([filters]) => filters?.queryKey)).toEqual([
        ["documents", "d1"],
        ["matters"],
        ["documents", "matter", "m1"],
      ]),
    );
    expect(client.getQueryData(["documents", "matter", "m1"])).toEqual([listed]);
  });

  test("one document is read under its own key", async () => {
    const { bridge, client, wrapper } = setup();
    const { result } = renderHook(() => useDocument("d1"), { wrapper });
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(bridge.callsOf("get_document")).toEqual([{ documentId: "d1" }]);
    expect(client.getQueryData(["documents", "d1"])).toEqual(documentOf("d1", "a.pdf"));
  });
});

describe("a document's file", () => {
  // The application's bridge answers with a byte array; other bridges with
  // the list of byte values. Both give the viewer the same bytes.
  test.each<[string, ArrayLike<number>]>([
    ["list of byte values", [37, 80, 68, 70, 0, 255]],
    ["byte array", new Uint8Array([37, 80, 68, 70, 0, 255])],
  ])("%s", async (_, answer) => {
    const { wrapper } = setup();
    const bridge = new FakeBridge().answer("read_document_bytes", answer);
    setBridge(bridge);
    const { result } = renderHook(() => useDocumentBytes("d1", true), { wrapper });
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(result.current.data).toBeInstanceOf(Uint8Array);
    expect(Array.from(result.current.data ?? [])).toEqual([37, 80, 68, 70, 0, 255]);
  });
});
