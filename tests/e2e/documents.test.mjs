// Documents end to end, through the real app: a matter's trusted folder with
// real PDF and DOCX files, attaching all of them, extracting their text,
// reading their bytes, detaching one, and a restart that finds the rest with
// their text.

import assert from "node:assert/strict";
import { copyFile, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { PRODUCT, invoke, launch } from "./lib/app.mjs";
import { WAIT_MS, pageOf, withText } from "./lib/page.mjs";

const FIXTURES = join(dirname(fileURLToPath(import.meta.url)), "..", "fixtures", "documents");

describe("documents through the real app", () => {
  let app;
  let folder;
  let matterId;
  const ids = {};

  const { call, find } = pageOf(() => app);

  before(async () => {
    folder = await mkdtemp(join(tmpdir(), "pellarion-documents-folder-"));
    await copyFile(join(FIXTURES, "memo.pdf"), join(folder, "Memo.pdf"));
    await copyFile(join(FIXTURES, "lists.docx"), join(folder, "Lists.docx"));
    await writeFile(join(folder, "Letter.pdf"), "this is not a PDF");
    await writeFile(join(folder, "notes.txt"), "call the client");
    app = await launch(PRODUCT);
    matterId = await call("create_matter", {
      new: { title: "Harbour lease", client: "Harbour Ltd", governingLaw: "IN", jurisdictions: ["IN"] },
    });
    assert.equal(await call("trust_matter_directory", { matterId, path: folder }), null);
  });
  after(async () => {
    await app?.close();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  // The names the rows `testId` show in the window, once there are `count`.
  const rowNames = async (testId, count) => {
    const names = () =>
      app.driver.executeScript(
        `return [...document.querySelectorAll("[data-testid=${testId}] span.truncate")].map((name) => name.textContent)`,
      );
    await app.driver.wait(async () => (await names()).length === count, WAIT_MS, testId);
    return names();
  };

  test("the folder's files show in name order, whatever order the folder keeps", async () => {
    await app.driver.get(`pellarion://app/matters/${matterId}/documents`);
    await find(withText("h3", "Files in folder"));
    assert.deepEqual(await rowNames("file-row", 4), ["Letter.pdf", "Lists.docx", "Memo.pdf", "notes.txt"]);
  });

  test("attach every PDF and DOCX of the folder, in name order", async () => {
    assert.deepEqual(await call("attach_all_documents", { matterId }), {
      attached: 3,
      skipped: 1,
      failed: [],
    });
    const documents = await call("list_documents", { matterId });
    for (const { id, title, extraction } of documents) {
      ids[title] = id;
      assert.equal(extraction, undefined, `${title} has no text before it is extracted`);
    }
    assert.deepEqual(Object.keys(ids), ["Letter.pdf", "Lists.docx", "Memo.pdf"]);
    await app.driver.navigate().refresh();
    assert.deepEqual(await rowNames("document-row", 3), ["Letter.pdf", "Lists.docx", "Memo.pdf"]);
    const again = await invoke(app, "attach_document", { matterId, sourcePath: "Memo.pdf" });
    assert.equal(again.error, "Memo.pdf is already attached to this matter");
  });

  test("extract each one: text for the real files, a recorded failure for the impostor", async () => {
    for (const id of Object.values(ids)) {
      assert.equal(await call("extract_document", { documentId: id }), null);
    }
    const outcome = async (title) => (await call("get_document", { documentId: ids[title] })).extraction.outcome;
    for (const title of ["Memo.pdf", "Lists.docx"]) {
      const text = await outcome(title);
      assert.equal(text.type, "text", `${title}: ${JSON.stringify(text)}`);
      assert.ok(text.paragraphs.length > 0, title);
    }
    const failed = await outcome("Letter.pdf");
    assert.equal(failed.type, "failed");
    assert.match(failed.reason, /^this PDF could not be read: /);
  });

  test("read a document's bytes as the file holds them", async () => {
    const bytes = await call("read_document_bytes", { documentId: ids["Memo.pdf"] });
    assert.deepEqual(Buffer.from(bytes), await readFile(join(folder, "Memo.pdf")));
    // The bytes wait outside the reply under a one-time token; a token the
    // native side never gave names nothing.
    const fetched = await app.driver.executeAsyncScript(
      `const done = arguments[0];
       fetch("/.bytes/" + "0".repeat(32)).then((r) => done(r.ok), () => done(false));`,
    );
    assert.equal(fetched, false);
  });

  test("the overview moves on once documents are attached", async () => {
    await app.driver.get(`pellarion://app/matters/${matterId}/`);
    await find(withText("p", "Start a draft, or ask a question"));
  });

  test("detach one; after a restart the others are there with their text", async () => {
    assert.equal(await call("detach_document", { documentId: ids["Letter.pdf"] }), null);
    const detachedAgain = await invoke(app, "detach_document", { documentId: ids["Letter.pdf"] });
    assert.equal(detachedAgain.error, "document is not attached");

    const { home } = app;
    await app.close({ keepData: true });
    app = await launch(PRODUCT, { home });

    const documents = await call("list_documents", { matterId });
    assert.deepEqual(documents.map(({ title }) => title).sort(), ["Lists.docx", "Memo.pdf"]);
    for (const { title, extraction } of documents) assert.equal(extraction.outcome.type, "text", title);
  });
});
