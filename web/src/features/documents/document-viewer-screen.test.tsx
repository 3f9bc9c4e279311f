import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, test } from "vitest";
import type { Document } from "../../lib/ipc";
import { FakeBridge } from "../../test/fake-bridge";
import { emptyNative, renderApp } from "../../test/render-app";
import { summaryOf, withMatterStore } from "../matters/matters-test-support";
import { documentOf, withDocumentStore } from "./documents-test-support";

const folder = "/home/lawyer/meridian";

function nativeWith(documents: Document[]) {
  const bridge = new FakeBridge();
  const matters = withMatterStore(emptyNative(bridge), [
    summaryOf("m1", { trustedRoot: folder }, { documentCount: documents.length }),
  ]);
  const store = withDocumentStore(bridge, matters, { folder, files: [], documents });
  return { bridge, store };
}

const withOutcome = (outcome: NonNullable<Document["extraction"]>["outcome"]): Partial<Document> => ({
  extraction: { pageCount: 1, outcome, extractedAt: "2026-03-05T10:01:00Z" },
});

describe("the document viewer", () => {
  test("a failed read shows its text in place", async () => {
    const { bridge } = nativeWith([]);
    renderApp("/matters/m1/documents/d9", bridge);
    await screen.findByText("Could not load document. document not found");
  });

  test("without an extraction: the processing panel, exactly one extraction, then the outcome", async () => {
    const { bridge } = nativeWith([
      documentOf("d1", "Lease.pdf", { sizeBytes: 1536, attachedAt: "2026-03-05T10:00:00" }),
    ]);
    let finish!: () => void;
    bridge.answer("extract_document", () => new Promise<null>((resolve) => (finish = () => resolve(null))));
    renderApp("/matters/m1/documents/d1", bridge);
    await screen.findByRole("heading", { name: "Processing…" });
    screen.getByText("PDF");
    screen.getByText("1.5 KB");
    screen.getByText("5 Mar 2026, 10:00");
    expect(screen.getByText("Lease.pdf").getAttribute("title")).toBe("Lease.pdf");
    screen.getByText("Citations arrive once this document is processed.");
    await waitFor(() => expect(bridge.callsOf("extract_document")).toEqual([{ documentId: "d1" }]));

    bridge.answer(
      "get_document",
      documentOf("d1", "Lease.pdf", withOutcome({ type: "failed", reason: "the PDF is damaged: xref" })),
    );
    finish();
    await screen.findByRole("heading", { name: "Could not be processed" });
    screen.getByText("the PDF is damaged: xref");
    screen.getByText("No citations anchored to this document yet.");
    expect(bridge.callsOf("extract_document")).toHaveLength(1);
  });

  test("a failed extraction is toasted and leaves the processing panel", async () => {
    const { bridge } = nativeWith([documentOf("d1", "Lease.pdf")]);
    bridge.fail("extract_document", "the file is no longer in the folder");
    renderApp("/matters/m1/documents/d1", bridge);
    await screen.findByText("the file is no longer in the folder");
    screen.getByRole("heading", { name: "Processing…" });
    expect(bridge.callsOf("extract_document")).toHaveLength(1);
  });

  test("a scan offers its reading by a model; a failure is toasted and the offer stays", async () => {
    const { bridge } = nativeWith([documentOf("d1", "Scan.pdf", withOutcome({ type: "noTextLayer" }))]);
    let fail!: (message: string) => void;
    bridge.answer("ocr_document", () => new Promise((_, reject) => (fail = reject)));
    renderApp("/matters/m1/documents/d1", bridge);
    await screen.findByRole("heading", { name: "Scanned — no text layer" });
    screen.getByText(
      "A model reads the pages. Quotes from it are marked as read from a scan, not from the file's own text.",
    );
    await userEvent.click(screen.getByRole("button", { name: "Read this scan" }));
    const reading = await screen.findByRole("button", { name: "Reading…" });
    expect(reading).toHaveProperty("disabled", true);
    expect(bridge.callsOf("ocr_document")).toEqual([{ documentId: "d1" }]);
    expect(bridge.callsOf("read_document_bytes")).toEqual([]);
    fail("no model is chosen for reading scanned documents");
    await screen.findByText("no model is chosen for reading scanned documents");
    screen.getByRole("button", { name: "Read this scan" });
  });

  // The native side's own reason is shown as it is; bytes that never reached
  // the page (dropped before it fetched them) are told in plain words.
  test.each([
    ["the file is no longer in the folder", "the file is no longer in the folder"],
    [
      "Command read_document_bytes was not answered",
      "The file could not be read. Open the document again to read it once more.",
    ],
  ])(
    "a document whose file cannot be read (%s) shows why under the find bar, with the quote in it",
    async (failure, shown) => {
      const { bridge } = nativeWith([documentOf("d1", "Lists.docx", withOutcome({ type: "text", paragraphs: [] }))]);
      bridge.fail("read_document_bytes", failure);
      renderApp("/matters/m1/documents/d1?quote=shall%20indemnify", bridge);
      await screen.findByText(`Could not display this document. ${shown}`);
      await waitFor(() =>
        expect(screen.getByRole("searchbox", { name: "Find in document" })).toHaveProperty("value", "shall indemnify"),
      );
    },
  );

  test("switching documents opens the other one without the quote", async () => {
    const { bridge } = nativeWith([
      documentOf("d1", "Scan.pdf", withOutcome({ type: "noTextLayer" })),
      documentOf("d2", "Other.pdf", withOutcome({ type: "failed", reason: "encrypted" })),
    ]);
    const { router } = renderApp("/matters/m1/documents/d1?quote=x", bridge);
    await screen.findByRole("heading", { name: "Scanned — no text layer" });
    await userEvent.selectOptions(await screen.findByRole("combobox", { name: "Switch document" }), "d2");
    await screen.findByText("encrypted");
    expect(router.state.location.pathname).toBe("/matters/m1/documents/d2");
    expect(router.state.location.search).toEqual({});
    await userEvent.click(screen.getByRole("link", { name: "Documents" }));
    await waitFor(() => expect(router.state.location.pathname).toBe("/matters/m1/documents"));
  });

  test("while the next document loads, the switcher stays with the keyboard on it", async () => {
    const documents = [
      documentOf("d1", "Scan.pdf", withOutcome({ type: "noTextLayer" })),
      documentOf("d2", "Other.pdf", withOutcome({ type: "failed", reason: "encrypted" })),
    ];
    const { bridge } = nativeWith(documents);
    let loadOther!: () => void;
    const otherLoaded = new Promise<void>((resolve) => (loadOther = resolve));
    bridge.answer("get_document", async ({ documentId }: Record<string, unknown>) => {
      if (documentId === "d2") await otherLoaded;
      return structuredClone(documents.find((document) => document.id === documentId));
    });
    renderApp("/matters/m1/documents/d1", bridge);
    await screen.findByRole("heading", { name: "Scanned — no text layer" });
    const switcher = screen.getByRole("combobox", { name: "Switch document" });
    switcher.focus();
    await userEvent.selectOptions(switcher, "d2");
    await screen.findByText("Loading document…");
    // The same element, still focused, and the title the list gives.
    expect(screen.getByRole("combobox", { name: "Switch document" })).toBe(switcher);
    expect(document.activeElement).toBe(switcher);
    screen.getByRole("heading", { name: documents[1].title });

    loadOther();
    await screen.findByText("encrypted");
    expect(document.activeElement).toBe(switcher);
  });
});
