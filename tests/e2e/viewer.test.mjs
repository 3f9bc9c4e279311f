// The document viewer through the real window: a PDF drawn by the renderer's
// worker under a selectable text layer, a DOCX, the find bar, a quote from a
// citation link, a scan read by a model (the fake provider over HTTP) whose
// fax-coded page must show its picture, and a document that could not be
// read. One app for the whole file.

import assert from "node:assert/strict";
import { copyFile, mkdtemp, rm, unlink } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { By } from "selenium-webdriver";

import { PRODUCT, launch } from "./lib/app.mjs";
import { DARK_PIXELS } from "./lib/canvas.mjs";
import { modelRouting, startFakeProvider } from "./lib/fake-provider.mjs";
import { WAIT_MS, pageOf, withText } from "./lib/page.mjs";

const HERE = dirname(fileURLToPath(import.meta.url));
const FIXTURES = join(HERE, "..", "fixtures", "documents");

describe("the document viewer through the real window", () => {
  let app;
  let fake;
  let folder;
  let matterId;
  const ids = {};

  const { find, click, call } = pageOf(() => app);
  const open = (name, quote) =>
    app.driver.get(
      `pellarion://app/matters/${matterId}/documents/${ids[name]}` +
        (quote === undefined ? "" : `?quote=${encodeURIComponent(quote)}`),
    );
  const findField = () => find(By.css("input[aria-label='Find in document']"));
  const statusIs = (text) => find(By.xpath(`//*[@role='status'][normalize-space()='${text}']`));
  const pageBoxes = (count) =>
    app.driver.wait(
      async () => (await app.driver.findElements(By.css(".pn-pdf-page"))).length === count,
      WAIT_MS,
      `${count} page boxes`,
    );
  const script = (source, ...args) => app.driver.executeScript(source, ...args);

  before(async () => {
    fake = await startFakeProvider();
    await fake.script("POST /v1/chat/completions", [
      {
        repeat: true,
        transcribe: {
          "image/jpeg 600x800": "SHARE PURCHASE AGREEMENT",
          "image/png 640x800": "3. Completion takes place in Paris.",
          "image/png 680x800": "5. This agreement is governed by French law.",
        },
      },
    ]);
    folder = await mkdtemp(join(tmpdir(), "pellarion-viewer-"));
    const files = {
      "Contract.pdf": "contract.pdf",
      "Lists.docx": "lists.docx",
      "Scan.pdf": "ocr-scan.pdf",
      "Locked.pdf": "encrypted.pdf",
      "Gone.pdf": "memo.pdf",
    };
    for (const [name, fixture] of Object.entries(files)) await copyFile(join(FIXTURES, fixture), join(folder, name));
    app = await launch(PRODUCT, { env: modelRouting("openai", `${fake.url}/v1`, "eye") });
    matterId = await call("create_matter", {
      new: {
        title: "Acme supply",
        client: "Acme Holdings",
        governingLaw: "GB-EW",
        jurisdictions: ["GB-EW"],
      },
    });
    assert.equal(await call("trust_matter_directory", { matterId, path: folder }), null);
    for (const name of Object.keys(files)) {
      ids[name] = await call("attach_document", { matterId, sourcePath: name });
      // The DOCX is left for the viewer to extract.
      if (name !== "Lists.docx") await call("extract_document", { documentId: ids[name] });
    }
  });
  after(async () => {
    await app?.close();
    fake?.stop();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  test("a PDF shows its pages drawn under a selectable text layer that lines up with them", async () => {
    await open("Contract.pdf");
    await find(withText("h2", "Contract.pdf"));
    await pageBoxes(3);
    await find(By.xpath("//*[normalize-space()='Page 1 of 3']"));
    const heading = await find(
      By.xpath("//div[contains(@class,'pn-pdf-text-layer')]/span[normalize-space()='SUPPLY AGREEMENT']"),
    );
    const canvas = await find(By.css(".pn-pdf-page[data-page='1'] canvas"));
    await app.driver.wait(async () => (await script(DARK_PIXELS, canvas)) > 500, WAIT_MS, "page 1 drawn");

    const placed = await script(
      `const [span, canvas] = arguments;
       const page = span.closest(".pn-pdf-page").getBoundingClientRect();
       const box = span.getBoundingClientRect();
       const style = getComputedStyle(span);
       return { x: box.left - page.left, y: box.top - page.top, width: box.width, height: box.height,
                pageWidth: page.width, color: style.color, userSelect: style.userSelect || style.webkitUserSelect };`,
      heading,
      canvas,
    );
    assert.ok(
      placed.width > 40 && placed.x >= 0 && placed.x + placed.width <= placed.pageWidth,
      JSON.stringify(placed),
    );
    assert.notEqual(placed.userSelect, "none");
    assert.equal(placed.color, "rgba(0, 0, 0, 0)");
    // The heading's ink lies under its text piece, and the same box moved well
    // below it (between the heading and the first line) holds far less.
    const under = await script(DARK_PIXELS, canvas, placed);
    const below = await script(DARK_PIXELS, canvas, {
      ...placed,
      y: placed.y - placed.height * 3,
    });
    assert.ok(under > 50 && under > below * 3, `ink under the heading ${under}, beside it ${below}`);

    const selected = await script(
      `const range = document.createRange();
       range.selectNodeContents(arguments[0]);
       const selection = getSelection();
       selection.removeAllRanges();
       selection.addRange(range);
       return selection.toString();`,
      heading,
    );
    assert.equal(selected, "SUPPLY AGREEMENT");
    // The renderer parsed in its worker: it never fell back to the page's thread.
    assert.equal(await script("return typeof window.pdfjsWorker"), "undefined");
  });

  test("the find bar counts the matches and steps through them, round both ends", async () => {
    const field = await findField();
    await field.sendKeys("Goods");
    const status = await find(By.xpath("//*[@role='status'][contains(., ' of ')]"));
    const total = Number((await status.getText()).split(" of ")[1]);
    assert.ok(total >= 4, `${total} matches`);
    await statusIs(`1 of ${total}`);
    // Each page's marks come with its text layer, which may still be on its way.
    await app.driver.wait(
      async () => (await app.driver.findElements(By.css(".pn-pdf-page mark.pn-highlight"))).length === total,
      WAIT_MS,
      `${total} highlights`,
    );
    await click(By.css("button[aria-label='Next match']"));
    await statusIs(`2 of ${total}`);
    await click(By.css("button[aria-label='Previous match']"));
    await click(By.css("button[aria-label='Previous match']"));
    await statusIs(`${total} of ${total}`);
    await click(By.css("button[aria-label='Next match']"));
    await statusIs(`1 of ${total}`);
    await click(By.css("button[aria-label='Clear search']"));
    await app.driver.wait(
      async () => (await app.driver.findElements(By.css("mark.pn-highlight"))).length === 0,
      WAIT_MS,
      "highlights removed",
    );
    await field.sendKeys("xyzzy");
    await statusIs("No matches");
  });

  test("a link with a quote scrolls to the passage on a later page and highlights it", async () => {
    await open("Contract.pdf", "Two hundred steel brackets of the kind described in the Seller's catalogue.");
    await pageBoxes(3);
    await statusIs("1 of 1");
    const mark = await find(By.css(".pn-pdf-page[data-page='3'] mark.pn-highlight"));
    await app.driver.wait(
      () =>
        script(
          `const area = document.querySelector(".pn-viewer-scroll").getBoundingClientRect();
           const box = arguments[0].getBoundingClientRect();
           return box.top >= area.top && box.bottom <= area.bottom;`,
          mark,
        ),
      WAIT_MS,
      "the quote scrolled into view",
    );
    await find(By.xpath("//*[normalize-space()='Page 3 of 3']"));
    assert.equal(
      await (await findField()).getAttribute("value"),
      "Two hundred steel brackets of the kind described in the Seller's catalogue.",
    );
  });

  test("a quote that runs over a line break is one match in two pieces", async () => {
    const quote =
      "This agreement is made between Acme Holdings Limited (the Seller) and Brightwater Trading (the Buyer).";
    await open("Contract.pdf", quote);
    await statusIs("1 of 1");
    // The match is counted before its page's text layer, and so its marks, is shown.
    await app.driver.wait(
      async () => (await app.driver.findElements(By.css("mark.pn-highlight"))).length >= 2,
      WAIT_MS,
      "the quote's marks",
    );
    const pieces = await app.driver.findElements(By.css("mark.pn-highlight"));
    const text = (await Promise.all(pieces.map((piece) => piece.getAttribute("textContent")))).join(" ");
    // Punctuation is not matched, so the closing bracket and stop stay outside.
    assert.match(text.replace(/\s+/g, " "), /^This agreement is made .* \(the Buyer$/);
  });

  test("a DOCX is extracted by the viewer, then shown as pages with its tracked deletion found", async () => {
    await open("Lists.docx");
    await find(By.css(".pn-docx-content .docx-wrapper section.docx"));
    await find(By.xpath("//section[contains(@class,'docx')]//*[normalize-space()='Services Agreement']"));
    const field = await findField();
    await field.sendKeys("thirty");
    await statusIs("1 of 1");
    await find(By.xpath("//del//mark[contains(@class,'pn-highlight')][normalize-space()='thirty']"));
    assert.equal((await call("get_document", { documentId: ids["Lists.docx"] })).extraction.outcome.type, "text");
  });

  test("a document that could not be read shows the reason", async () => {
    await open("Locked.pdf");
    await find(withText("h3", "Could not be processed"));
    await find(withText("p", "this PDF is password-protected; Pellarion cannot read its text"));
  });

  test("a document whose file has gone from the folder shows why it cannot be displayed", async () => {
    await unlink(join(folder, "Gone.pdf"));
    await open("Gone.pdf");
    const alert = await find(By.css("[role=alert]"));
    assert.match(await alert.getText(), /^Could not display this document\. ./);
    await findField();
  });

  test("a scan offers a reading; once read, its fax-coded page shows its picture", async () => {
    await open("Scan.pdf");
    await find(withText("h3", "Scanned — no text layer"));
    await click(withText("button", "Read this scan"));
    await pageBoxes(3);
    await script(`document.querySelector(".pn-pdf-page[data-page='2']").scrollIntoView({ block: "center" });`);
    const canvas = await find(By.css(".pn-pdf-page[data-page='2'] canvas"));
    await app.driver.wait(async () => (await script(DARK_PIXELS, canvas)) > 2000, WAIT_MS, "the fax-coded page drawn");
    assert.equal(await script("return typeof window.pdfjsWorker"), "undefined");
  });
});
