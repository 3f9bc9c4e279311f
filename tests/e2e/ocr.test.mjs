// OCR end to end, through the real app: a committed scan attached and found
// to have no text layer, then read by the model routed to reading scanned
// documents (the fake provider over HTTP, speaking the chat-completions API,
// which takes pictures and no PDF files), page by page, and searched.

import assert from "node:assert/strict";
import { copyFile, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { PRODUCT, invoke, launch } from "./lib/app.mjs";
import { modelRouting, startFakeProvider } from "./lib/fake-provider.mjs";
import { pageOf } from "./lib/page.mjs";

const HERE = dirname(fileURLToPath(import.meta.url));
const FIXTURES = join(HERE, "..", "fixtures", "documents");

describe("OCR through the real app", () => {
  let app;
  let fake;
  let folder;
  let matterId;
  let documentId;

  const { call } = pageOf(() => app);

  before(async () => {
    fake = await startFakeProvider();
    // Each page of the scan has its own reading; the pictures are told apart
    // by their sizes (the JPEG page goes as stored, the fax-coded and the
    // Flate page as PNG).
    await fake.script("POST /v1/chat/completions", [
      {
        repeat: true,
        transcribe: {
          "image/jpeg 600x800": "SHARE PURCHASE AGREEMENT\n1. The Seller sells the Shares.",
          "image/png 640x800": "3. Completion takes place in Paris.",
          "image/png 680x800": "5. This agreement is governed by French law.",
        },
      },
    ]);
    folder = await mkdtemp(join(tmpdir(), "pellarion-ocr-folder-"));
    await copyFile(join(FIXTURES, "ocr-scan.pdf"), join(folder, "Scan.pdf"));
    // The app takes its key, the provider's address and the routing of the
    // job from its environment.
    app = await launch(PRODUCT, { env: modelRouting("openai", `${fake.url}/v1`, "eye") });
    matterId = await call("create_matter", {
      new: { title: "Jersey share sale", client: "Harbour Holdings", governingLaw: "JE", jurisdictions: ["JE"] },
    });
    assert.equal(await call("trust_matter_directory", { matterId, path: folder }), null);
    documentId = await call("attach_document", { matterId, sourcePath: "Scan.pdf" });
  });
  after(async () => {
    await app?.close();
    fake?.stop();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  test("a scan has no text until it is read", async () => {
    assert.equal(await call("extract_document", { documentId }), null);
    const { extraction } = await call("get_document", { documentId });
    assert.deepEqual(extraction.outcome, { type: "noTextLayer" });
    assert.equal(extraction.pageCount, 3);
  });

  test("ocr_document reads each page, and the reading is searched like text", async () => {
    assert.equal(await call("ocr_document", { documentId }), null);
    const { extraction } = await call("get_document", { documentId });
    assert.equal(extraction.pageCount, 3);
    assert.equal(extraction.outcome.type, "ocr");
    assert.equal(extraction.outcome.engine, "openai/eye");
    assert.deepEqual(
      extraction.outcome.paragraphs.map(({ page, index, text }) => [page, index, text]),
      [
        [1, 0, "SHARE PURCHASE AGREEMENT"],
        [1, 1, "1. The Seller sells the Shares."],
        [2, 2, "3. Completion takes place in Paris."],
        [3, 3, "5. This agreement is governed by French law."],
      ],
    );
    const runs = extraction.outcome.paragraphs.map(({ text }) => text);
    const found = await call("find_in_runs", { runs, needle: "completion takes place" });
    assert.deepEqual(found, [{ slices: [{ runIndex: 2, charStart: 3, charLen: 22 }] }]);
    const stats = await fake.stats();
    assert.equal(stats.count, 3);
  });

  test("a document that has text is not read again", async () => {
    const again = await invoke(app, "ocr_document", { documentId });
    assert.equal(again.error, "only a scan can be read — this document already has text");
  });
});
