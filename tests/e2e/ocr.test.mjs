// OCR end to end, through the real app: a committed scan attached and found
// to have no text layer, then read by the model routed to reading scanned
// documents (the fake provider over HTTP, speaking the chat-completions API,
// which takes pictures and no PDF files), page by page, and searched; the
// reading then used as any document with text is: a row of a comparison
// table, and a document a lawyer ticks into the chat's scope, whose quotes
// verify as read from a scan.

import assert from "node:assert/strict";
import { copyFile, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { By, Key } from "selenium-webdriver";

import { PRODUCT, invoke, launch } from "./lib/app.mjs";
import { modelRouting, startFakeProvider } from "./lib/fake-provider.mjs";
import { pageOf, withText } from "./lib/page.mjs";

const HERE = dirname(fileURLToPath(import.meta.url));
const FIXTURES = join(HERE, "..", "fixtures", "documents");

describe("OCR through the real app", () => {
  let app;
  let fake;
  let folder;
  let matterId;
  let documentId;

  const { call, click, find } = pageOf(() => app);

  before(async () => {
    fake = await startFakeProvider();
    // Each page of the scan has its own reading; the pictures are told apart
    // by their sizes (the JPEG page goes as stored, the fax-coded and the
    // Flate page as PNG).
    await fake.script("POST /v1/chat/completions", [
      {
        // Only the page pictures; the table's and the chat's calls have replies of their own.
        match: "image_url",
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

  // The text layer measures its text on a canvas of its own at the end of the
  // page's body; the window, which fills the screen, must not grow by it.
  test("a read scan opens in the viewer without making the window scroll", async () => {
    await app.driver.get(`pellarion://app/matters/${matterId}/documents/${documentId}`);
    await find(By.css(".pn-pdf-page canvas"));
    await find(By.css(".pn-pdf-text-layer"));
    const page = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      requestAnimationFrame(() => requestAnimationFrame(() => {
        const root = document.scrollingElement;
        root.scrollTop = 1000;
        done({ scrollHeight: root.scrollHeight, innerHeight, scrolled: root.scrollTop });
      }));`);
    assert.equal(page.scrolled, 0, JSON.stringify(page));
    assert.ok(page.scrollHeight <= page.innerHeight, JSON.stringify(page));
  });

  test("a read scan is a row of a comparison table, read from its transcription", async () => {
    const { id: tableId } = await call("create_table", { matterId, name: "Closing" });
    const { id: placeId } = await call("add_column", {
      tableId,
      name: "Place",
      prompt: "Where does completion take place?",
      format: "text",
    });
    await fake.script("POST /v1/chat/completions", [{ match: "TABULAR_EXTRACTION_REQUEST", text: `${placeId}\tParis` }]);
    await app.driver.get(`pellarion://app/matters/${matterId}/tables/${tableId}`);
    await find(withText("h2", "Closing"));
    await click(withText("button", "Run"));
    await find(By.xpath("//*[@data-testid='grid-row']/*[@role='rowheader'][normalize-space()='Scan.pdf']"));
    await find(By.xpath("//*[@data-testid='grid-row']/*[@role='cell'][normalize-space()='Paris']"));
    await find(withText("button", "Run"));
    assert.equal((await app.driver.findElements(By.css("[data-testid=grid-row]"))).length, 1);

    const asked = (await fake.requests()).filter(({ body }) => body.includes("TABULAR_EXTRACTION_REQUEST"));
    assert.equal(asked.length, 1);
    assert.ok(
      asked[0].body.includes(`<<<DOCUMENT id=${documentId} title=\\"Scan.pdf\\" source=\\"ocr:openai/eye\\">>>`),
      asked[0].body,
    );
    assert.ok(asked[0].body.includes("3. Completion takes place in Paris."));
  });

  test("a read scan can be ticked into the chat's scope, and its quotes verify as read from a scan", async () => {
    const question = "Where is completion?";
    await fake.script("POST /v1/chat/completions", [
      {
        match: question,
        text: `Completion is in Paris [1].\n\n<<<CITATIONS>>>\n1\t${documentId}\tCompletion takes place in Paris\n<<<END CITATIONS>>>`,
      },
    ]);
    await app.driver.get(`pellarion://app/matters/${matterId}/chat`);
    // Left out of the default scope, which holds only documents with their own text.
    const trigger = await find(withText("button", "0 of 1 documents in scope"));
    await trigger.click();
    const box = await find(By.xpath("//label[.//span[normalize-space()='Scan.pdf']]//input[@type='checkbox']"));
    assert.equal(await box.isEnabled(), true);
    await box.click();
    await find(withText("button", "1 of 1 documents in scope"));
    assert.deepEqual(await call("get_chat_scope", { matterId }), { matterId, documentIds: [documentId] });

    await (await find(By.css("textarea"))).sendKeys(question, Key.ENTER);
    await find(
      By.css(
        `button.pn-citation-chip[aria-label="Source [1] — verified against text read from a scan, not the file's own text"]`,
      ),
    );
    const [asked] = (await fake.requests()).filter(({ body }) => body.includes(question));
    assert.ok(asked.body.includes(`<<<DOCUMENT id=${documentId}`), "the scan was not sent");
  });
});
