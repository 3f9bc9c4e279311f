// OCR end to end, through the real app: a committed scan attached and found
// to have no text layer, then read by the model routed to reading scanned
// documents (the fake provider over HTTP, speaking the chat-completions API,
// which takes pictures and no PDF files), page by page, and searched.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { copyFile, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { createInterface } from "node:readline";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { PRODUCT, invoke, launch } from "./lib/app.mjs";
import { pageOf } from "./lib/page.mjs";

const HERE = dirname(fileURLToPath(import.meta.url));
const FIXTURES = join(HERE, "..", "fixtures", "documents");
const FAKE_PROVIDER = join(HERE, "..", "..", "tools", "fake-provider", "fake_provider.py");

// Starts the fake provider on a free port; resolves to its process and address.
async function startFakeProvider() {
  const child = spawn("python3", [FAKE_PROVIDER], { stdio: ["ignore", "pipe", "inherit"] });
  const lines = createInterface({ input: child.stdout });
  const [line] = await once(lines, "line");
  const url = line.match(/listening on (http:\/\/\S+)/)?.[1];
  assert.ok(url, `the fake provider said: ${line}`);
  return { child, url };
}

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
    const script = await fetch(`${fake.url}/_fake/script`, {
      method: "POST",
      body: JSON.stringify({
        routes: {
          "POST /v1/chat/completions": [
            {
              repeat: true,
              transcribe: {
                "image/jpeg 600x800": "SHARE PURCHASE AGREEMENT\n1. The Seller sells the Shares.",
                "image/png 640x800": "3. Completion takes place in Paris.",
                "image/png 680x800": "5. This agreement is governed by French law.",
              },
            },
          ],
        },
      }),
    });
    assert.equal(script.status, 200);
    // The app takes its key, the provider's address and the routing of the
    // job from its environment.
    Object.assign(process.env, {
      OPENAI_API_KEY: "key-openai",
      SKEIN_OPENAI_BASE_URL: `${fake.url}/v1`,
      PELLARION_PROVIDER: "openai",
      PELLARION_MODEL: "eye",
    });
    folder = await mkdtemp(join(tmpdir(), "pellarion-ocr-folder-"));
    await copyFile(join(FIXTURES, "ocr-scan.pdf"), join(folder, "Scan.pdf"));
    app = await launch(PRODUCT);
    matterId = await call("create_matter", {
      new: { title: "Jersey share sale", client: "Harbour Holdings", governingLaw: "JE", jurisdictions: ["JE"] },
    });
    assert.equal(await call("trust_matter_directory", { matterId, path: folder }), null);
    documentId = await call("attach_document", { matterId, sourcePath: "Scan.pdf" });
  });
  after(async () => {
    await app?.close();
    fake?.child.kill();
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
    const stats = await (await fetch(`${fake.url}/_fake/stats`)).json();
    assert.equal(stats.count, 3);
  });

  test("a document that has text is not read again", async () => {
    const again = await invoke(app, "ocr_document", { documentId });
    assert.equal(again.error, "only a scan can be read — this document already has text");
  });
});
