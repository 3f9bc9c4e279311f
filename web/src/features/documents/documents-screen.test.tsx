import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, test, vi } from "vitest";
import type { Document, FileEntry } from "../../lib/ipc";
import { FakeBridge } from "../../test/fake-bridge";
import { layOutRows } from "../../test/laid-out-rows";
import { emptyNative, renderApp } from "../../test/render-app";
import { summaryOf, withMatterStore } from "../matters/matters-test-support";
import { documentOf, fileOf, withDocumentStore } from "./documents-test-support";

layOutRows();

const folder = "/home/lawyer/meridian";

function nativeWith(setup: { trusted: boolean; files: FileEntry[]; documents?: Document[]; dialog?: unknown }) {
  const bridge = new FakeBridge();
  const matters = withMatterStore(emptyNative(bridge), [
    summaryOf("m1", setup.trusted ? { trustedRoot: folder } : {}, { documentCount: setup.documents?.length ?? 0 }),
  ]);
  const store = withDocumentStore(bridge, matters, { folder: ` ${folder} `, ...setup });
  return { bridge, store };
}

function open(bridge: FakeBridge) {
  return renderApp("/matters/m1/documents", bridge);
}

const fileRow = (name: string) =>
  within(screen.getByText(name, { selector: "[data-testid=file-row] *" }).closest("li")!);
const fileRowFound = async (name: string, button: string) =>
  within((await screen.findByText(name, { selector: "[data-testid=file-row] *" })).closest("li")!).getByRole("button", {
    name: button,
  });
const fileRowNames = () => screen.queryAllByTestId("file-row").map((row) => row.querySelector("span")?.textContent);
const documentRows = () => screen.queryAllByTestId("document-row");

describe("documents tab without a folder", () => {
  test.each([
    ["a cancelled dialog", null],
    ["a blank answer", "   "],
  ])("%s sends no command", async (_case, answer) => {
    const { bridge } = nativeWith({ trusted: false, files: [fileOf("a.pdf")], dialog: answer });
    open(bridge);
    await screen.findByRole("heading", { name: "No folder chosen yet" });
    screen.getByText(
      "Pick the folder on disk that holds this matter's documents. Pellarion only reads files inside it.",
    );
    await userEvent.click(screen.getByRole("button", { name: "Choose folder" }));
    await waitFor(() => expect(bridge.callsOf("plugin:dialog|open")).toHaveLength(1));
    expect(bridge.callsOf("plugin:dialog|open")).toEqual([{ options: { directory: true, multiple: false } }]);
    expect(bridge.callsOf("trust_matter_directory")).toEqual([]);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  test.each([
    [
      "three new PDFs",
      ["a.pdf", "b.pdf", "c.pdf"],
      [],
      "Found 3 PDF and DOCX files in this folder. Attach them to this matter?",
    ],
    [
      "one DOCX beside a spreadsheet",
      ["a.docx", "data.xlsx"],
      [],
      "Found 1 PDF or DOCX file in this folder. Attach it to this matter?",
    ],
    ["files already all attached", ["a.pdf", "data.xlsx"], [documentOf("d1", "a.pdf")], undefined],
    ["no attachable file", ["data.xlsx", "notes.txt"], [], undefined],
  ])("choosing a folder with %s", async (_case, names, documents, prompt) => {
    const { bridge } = nativeWith({ trusted: false, files: names.map((name) => fileOf(name)), documents });
    open(bridge);
    await userEvent.click(await screen.findByRole("button", { name: "Choose folder" }));
    await screen.findByText(folder);
    expect(bridge.callsOf("trust_matter_directory")).toEqual([{ matterId: "m1", path: folder }]);
    await waitFor(() => expect(fileRowNames()).toEqual(names));
    if (prompt === undefined) {
      expect(screen.queryByRole("dialog")).toBeNull();
      return;
    }
    const dialog = within(await screen.findByRole("dialog", { name: "Attach these files?" }));
    dialog.getByText(prompt);
    await userEvent.click(dialog.getByRole("button", { name: "Not now" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    screen.getByRole("button", { name: `Attach all (${names.filter((n) => !n.endsWith(".xlsx")).length})` });
    expect(bridge.callsOf("attach_all_documents")).toEqual([]);
  });

  test("the prompt's Attach all attaches every file, closes, and starts their extraction", async () => {
    const { bridge } = nativeWith({ trusted: false, files: ["a.pdf", "b.docx"].map((name) => fileOf(name)) });
    open(bridge);
    await userEvent.click(await screen.findByRole("button", { name: "Choose folder" }));
    const dialog = within(await screen.findByRole("dialog", { name: "Attach these files?" }));
    await userEvent.click(dialog.getByRole("button", { name: "Attach all" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await waitFor(() => expect(documentRows()).toHaveLength(2));
    expect(fileRow("a.pdf").getByText("Attached")).toBeTruthy();
    expect(fileRow("b.docx").getByText("Attached")).toBeTruthy();
    expect(screen.queryByRole("button", { name: /Attach all/ })).toBeNull();
    expect(bridge.callsOf("attach_all_documents")).toEqual([{ matterId: "m1" }]);
    await waitFor(() =>
      expect(bridge.callsOf("extract_document")).toEqual([{ documentId: "d1" }, { documentId: "d2" }]),
    );
  });

  test.each([
    ["a refused folder", "trust", "the trusted folder could not be opened: Not a directory"],
    ["a folder name the shell cannot hand on", "dialog", "the chosen folder's name is not valid UTF-8"],
  ])("%s shows its message and leaves the tab without a folder", async (_case, failing, message) => {
    const { bridge } = nativeWith({ trusted: false, files: [fileOf("a.pdf")] });
    bridge.fail(failing === "trust" ? "trust_matter_directory" : "plugin:dialog|open", message);
    open(bridge);
    await userEvent.click(await screen.findByRole("button", { name: "Choose folder" }));
    await screen.findByText(message);
    screen.getByRole("heading", { name: "No folder chosen yet" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(bridge.callsOf("trust_matter_directory")).toHaveLength(failing === "trust" ? 1 : 0);
  });
});

describe("documents tab with a folder", () => {
  test("shows the folder, the attached documents and the files with what can be done to each", async () => {
    const { bridge } = nativeWith({
      trusted: true,
      files: [fileOf("Deed.pdf"), fileOf("SPA.docx", 2_500_000), fileOf("cap table.xlsx"), fileOf("notes.txt", 12)],
      documents: [documentOf("d1", "Deed.pdf", { title: "Deed of transfer" })],
    });
    open(bridge);
    await screen.findByRole("heading", { name: "Attached documents" });
    screen.getByRole("heading", { name: "Documents" });
    screen.getByText(
      "Point Pellarion at the folder that holds this matter's files. It reads only inside that folder, and only the files you attach.",
    );
    screen.getByText("Trusted folder");
    expect(screen.getByText(folder).getAttribute("title")).toBe(folder);

    const [row] = documentRows();
    const link = within(row).getByRole("link");
    expect(link.getAttribute("href")).toBe("/matters/m1/documents/d1");
    expect(link.textContent).toBe("Deed of transferPDF · 1.5 KB · Attached 5 Mar 2026");
    within(row).getByRole("button", { name: "Detach Deed of transfer" });

    screen.getByRole("heading", { name: "Files in folder" });
    expect(fileRowNames()).toEqual(["Deed.pdf", "SPA.docx", "cap table.xlsx", "notes.txt"]);
    fileRow("Deed.pdf").getByText("Attached");
    fileRow("SPA.docx").getByText("DOCX · 2.4 MB");
    expect((fileRow("SPA.docx").getByRole("button", { name: "Attach" }) as HTMLButtonElement).disabled).toBe(false);
    for (const name of ["cap table.xlsx", "notes.txt"]) {
      const attach = fileRow(name).getByRole("button", { name: "Attach" }) as HTMLButtonElement;
      expect(attach.disabled).toBe(true);
      expect(attach.parentElement?.getAttribute("title")).toBe("Only PDF and DOCX files can be attached");
    }
    fileRow("notes.txt").getByText("OTHER · 12 B");
    screen.getByRole("button", { name: "Attach all (1)" });
  });

  test("a folder of spreadsheets and other files offers no Attach all; an empty folder says so", async () => {
    const first = nativeWith({ trusted: true, files: [fileOf("a.xlsx"), fileOf("b.txt")] });
    const view = open(first.bridge);
    await waitFor(() => expect(fileRowNames()).toEqual(["a.xlsx", "b.txt"]));
    expect(screen.queryByRole("button", { name: /Attach all/ })).toBeNull();
    screen.getByText(
      "No documents attached yet. Attach a PDF or DOCX from the folder below to make it part of this matter.",
    );
    view.unmount();

    open(nativeWith({ trusted: true, files: [] }).bridge);
    await screen.findByText("No files in this folder yet.");
  });

  test("attaching one file marks it attached, refreshes the matter and extracts only that document", async () => {
    const { bridge } = nativeWith({ trusted: true, files: [fileOf("a.pdf"), fileOf("b.pdf")] });
    const { queryClient } = open(bridge);
    await screen.findByRole("button", { name: "Attach all (2)" });
    const invalidated = vi.spyOn(queryClient, "invalidateQueries");
    await userEvent.click(fileRow("b.pdf").getByRole("button", { name: "Attach" }));
    await waitFor(() => expect(fileRow("b.pdf").queryByText("Attached")).not.toBeNull());
    expect(bridge.callsOf("attach_document")).toEqual([{ matterId: "m1", sourcePath: "b.pdf" }]);
    screen.getByRole("button", { name: "Attach all (1)" });
    screen.getByRole("link", { name: /^b/ });
    await waitFor(() => expect(bridge.callsOf("extract_document")).toEqual([{ documentId: "d1" }]));
    await waitFor(() =>
      expect(invalidated.mock.calls.map(([filters]) => filters?.queryKey)).toEqual([
        ["documents", "matter", "m1"],
        ["files", "matter", "m1"],
        ["matters", "m1"],
        ["matters"],
        ["documents", "d1"],
      ]),
    );
  });

  test("two attaches in flight together: only the latest row is busy, and each extracts its own document", async () => {
    const { bridge, store } = nativeWith({ trusted: true, files: [fileOf("a.pdf"), fileOf("b.pdf")] });
    const held: (() => void)[] = [];
    bridge.answer(
      "attach_document",
      ({ sourcePath }: Record<string, unknown>) =>
        new Promise((done) => held.push(() => done(store.attach(String(sourcePath))))),
    );
    open(bridge);
    await userEvent.click(await fileRowFound("a.pdf", "Attach"));
    await userEvent.click(fileRow("b.pdf").getByRole("button", { name: "Attach" }));
    await waitFor(() => expect(held).toHaveLength(2));
    expect(fileRow("a.pdf").getByRole("button", { name: "Attach" }).getAttribute("aria-busy")).toBeNull();
    expect(fileRow("b.pdf").getByRole("button", { name: "Attach" }).getAttribute("aria-busy")).toBe("true");
    for (const release of held) release();
    await waitFor(() => expect(documentRows()).toHaveLength(2));
    await waitFor(() =>
      expect(bridge.callsOf("extract_document")).toEqual([{ documentId: "d1" }, { documentId: "d2" }]),
    );
  });

  test("a refused attach shows the native message and changes nothing", async () => {
    const { bridge } = nativeWith({ trusted: true, files: [fileOf("a.pdf")] });
    bridge.fail("attach_document", "a.pdf is already attached to this matter");
    open(bridge);
    await userEvent.click(await screen.findByRole("button", { name: "Attach" }));
    await screen.findByText("a.pdf is already attached to this matter");
    fileRow("a.pdf").getByRole("button", { name: "Attach" });
    expect(bridge.callsOf("extract_document")).toEqual([]);
  });

  test.each([
    [[{ sourcePath: "a.pdf", error: "a.pdf is already attached to this matter" }], "Could not attach 1 file: a.pdf"],
    [
      [
        { sourcePath: "a.pdf", error: "file not found" },
        { sourcePath: "b.docx", error: "file not found" },
      ],
      "Could not attach 2 files: a.pdf, b.docx",
    ],
  ])("an attach-all outcome with failures names them in one toast (%#)", async (failed, toast) => {
    const { bridge } = nativeWith({ trusted: true, files: [fileOf("a.pdf"), fileOf("b.docx"), fileOf("c.pdf")] });
    bridge.answer("attach_all_documents", { attached: 0, skipped: 0, failed });
    open(bridge);
    await userEvent.click(await screen.findByRole("button", { name: "Attach all (3)" }));
    await screen.findByText(toast);
  });

  test("attach all queues every document still without text, not only the new ones", async () => {
    const { bridge, store } = nativeWith({
      trusted: true,
      files: [fileOf("a.pdf"), fileOf("b.pdf"), fileOf("c.pdf")],
      documents: [documentOf("d1", "a.pdf")],
    });
    open(bridge);
    await userEvent.click(await screen.findByRole("button", { name: "Attach all (2)" }));
    await waitFor(() => expect(bridge.callsOf("extract_document")).toHaveLength(3));
    expect(bridge.callsOf("extract_document")).toEqual(store.documents.map((d) => ({ documentId: d.id })));
  });

  test("when the documents cannot be read again after attach all, nothing is queued", async () => {
    const { bridge } = nativeWith({ trusted: true, files: [fileOf("a.pdf")] });
    bridge.answer("attach_all_documents", () => {
      bridge.fail("list_documents", "database is locked");
      return { attached: 1, skipped: 0, failed: [] };
    });
    open(bridge);
    await userEvent.click(await screen.findByRole("button", { name: "Attach all (1)" }));
    await screen.findByText("Could not load documents. database is locked");
    expect(bridge.callsOf("extract_document")).toEqual([]);
  });

  test("detach asks first; Cancel and Escape keep the document, Detach gives the file back its Attach", async () => {
    const { bridge } = nativeWith({
      trusted: true,
      files: [fileOf("Deed.pdf")],
      documents: [documentOf("d1", "Deed.pdf", { title: "Deed of transfer" })],
    });
    open(bridge);
    const detach = await screen.findByRole("button", { name: "Detach Deed of transfer" });
    await userEvent.click(detach);
    const dialog = within(screen.getByRole("dialog", { name: "Detach this document?" }));
    dialog.getByText("“Deed of transfer” will be removed from this matter's record.");
    dialog.getByText(/^This does not delete the file from your folder\./);
    await userEvent.click(dialog.getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    await userEvent.click(detach);
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(bridge.callsOf("detach_document")).toEqual([]);

    await userEvent.click(detach);
    await userEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Detach" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await waitFor(() => expect(documentRows()).toHaveLength(0));
    expect(bridge.callsOf("detach_document")).toEqual([{ documentId: "d1" }]);
    fileRow("Deed.pdf").getByRole("button", { name: "Attach" });
  });

  test("a failed detach closes the dialog and shows the message", async () => {
    const { bridge } = nativeWith({ trusted: true, files: [], documents: [documentOf("d1", "a.pdf")] });
    bridge.fail("detach_document", "document is not attached");
    open(bridge);
    await userEvent.click(await screen.findByRole("button", { name: "Detach a" }));
    await userEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Detach" }));
    await screen.findByText("document is not attached");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(documentRows()).toHaveLength(1);
  });
});

describe("documents tab reads", () => {
  const listingFailed = "reading the trusted folder failed: Permission denied";
  test.each([
    ["the folder listing", { list_matter_files: listingFailed }, listingFailed],
    ["the documents", { list_documents: "database is locked" }, "database is locked"],
    [
      "both: the folder listing's",
      { list_documents: "database is locked", list_matter_files: listingFailed },
      listingFailed,
    ],
  ])("a failed read of %s replaces the tab with its error", async (_case, failures, message) => {
    const { bridge } = nativeWith({ trusted: true, files: [fileOf("a.pdf")] });
    for (const [cmd, text] of Object.entries(failures)) bridge.fail(cmd, text);
    open(bridge);
    await screen.findByText(`Could not load documents. ${message}`);
    expect(screen.queryByRole("heading", { name: "Files in folder" })).toBeNull();
  });

  test("a data room's first documents show while the rest arrive; its files wait for the whole list", async () => {
    const first = documentOf("d1", "Deed.pdf");
    const second = documentOf("d2", "SPA.docx");
    const { bridge } = nativeWith({
      trusted: true,
      files: [fileOf("Deed.pdf"), fileOf("SPA.docx"), fileOf("Lease.pdf")],
    });
    let finish!: () => void;
    bridge.answer("list_documents", (_args: Record<string, unknown>, onPart?: (soFar: unknown[]) => void) => {
      onPart?.([first]);
      return new Promise((resolve) => (finish = () => resolve([first, second])));
    });
    open(bridge);
    await waitFor(() => expect(documentRows()).toHaveLength(1));
    screen.getByRole("heading", { name: "Files in folder" });
    screen.getByText("Loading documents…");
    expect(fileRowNames()).toEqual([]);

    finish();
    await waitFor(() => expect(documentRows()).toHaveLength(2));
    await waitFor(() => expect(fileRowNames()).toEqual(["Deed.pdf", "SPA.docx", "Lease.pdf"]));
    expect(screen.queryByText("Loading documents…")).toBeNull();
    screen.getByRole("button", { name: "Attach all (1)" });
  });

  test("shows the loading line while a read is pending", async () => {
    const { bridge } = nativeWith({ trusted: true, files: [] });
    bridge.answer("list_documents", () => new Promise(() => {}));
    open(bridge);
    await screen.findByText("Loading documents…");
  });
});
