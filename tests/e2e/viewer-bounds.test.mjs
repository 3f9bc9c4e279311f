// The document viewer through the real window, with files built to exhaust
// it: a one-page PDF of under a megabyte whose page draws a 30,000 × 30,000
// grey picture (3.6 GB once decoded), whose page must show its text and a
// notice in place of the picture while the page's web process stays well
// below 1.5 GiB at its peak; and a 60 MB PDF, whose bytes must reach the
// viewer while the application's own process grows by at most three times
// the file's size.

import assert from "node:assert/strict";
import { once } from "node:events";
import { createWriteStream } from "node:fs";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { createDeflate } from "node:zlib";

import { By } from "selenium-webdriver";

import { PRODUCT, SANITIZED, launch } from "./lib/app.mjs";
import { WAIT_MS, pageOf, withText } from "./lib/page.mjs";
import { appProcessOf, memoryMiB, resetPeak, webProcessOf } from "./lib/web-process.mjs";
import { writeLargePdf } from "./lib/large-pdf.mjs";

const SIDE = 30_000;
const PEAK_LIMIT_MIB = 1536;
const LARGE_PDF_BYTES = 60 * 1024 * 1024;

// The picture's pixels, all one grey, deflated as they stream.
async function deflatedGrey(side) {
  const deflate = createDeflate({ level: 9 });
  const parts = [];
  deflate.on("data", (part) => parts.push(part));
  const row = Buffer.alloc(side * 64, 0x80);
  for (let rows = 0; rows < side; rows += 64) {
    if (!deflate.write(row)) await once(deflate, "drain");
  }
  deflate.end();
  await once(deflate, "end");
  return Buffer.concat(parts);
}

// A one-page PDF: a line of text above the picture, with a correct xref.
async function writePictureBomb(path) {
  const picture = await deflatedGrey(SIDE);
  const content = Buffer.from(
    "BT /F1 18 Tf 72 720 Td (Site plan of the premises) Tj ET\nq 468 0 0 468 72 200 cm /Im1 Do Q\n",
  );
  const objects = [
    Buffer.from("<< /Type /Catalog /Pages 2 0 R >>"),
    Buffer.from("<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
    Buffer.from(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R " +
        "/Resources << /Font << /F1 5 0 R >> /XObject << /Im1 6 0 R >> >> >>",
    ),
    Buffer.concat([Buffer.from(`<< /Length ${content.length} >>\nstream\n`), content, Buffer.from("\nendstream")]),
    Buffer.from("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"),
    Buffer.concat([
      Buffer.from(
        `<< /Type /XObject /Subtype /Image /Width ${SIDE} /Height ${SIDE} /ColorSpace /DeviceGray ` +
          `/BitsPerComponent 8 /Filter /FlateDecode /Length ${picture.length} >>\nstream\n`,
      ),
      picture,
      Buffer.from("\nendstream"),
    ]),
  ];
  const out = createWriteStream(path);
  let offset = 0;
  const write = (chunk) => {
    out.write(chunk);
    offset += chunk.length;
  };
  write(Buffer.from("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n", "latin1"));
  const offsets = [];
  objects.forEach((body, i) => {
    offsets.push(offset);
    write(Buffer.concat([Buffer.from(`${i + 1} 0 obj\n`), body, Buffer.from("\nendobj\n")]));
  });
  const xref = offset;
  write(Buffer.from(`xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`));
  for (const at of offsets) write(Buffer.from(`${String(at).padStart(10, "0")} 00000 n \n`));
  write(Buffer.from(`trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`));
  out.end();
  await once(out, "finish");
}

describe("the viewer bounds what one page may cost", () => {
  let app;
  let folder;
  let matterId;
  let documentId;
  const { find, call } = pageOf(() => app);

  before(async () => {
    folder = await mkdtemp(join(tmpdir(), "pellarion-viewer-bounds-"));
    await writePictureBomb(join(folder, "Site plan.pdf"));
    app = await launch(PRODUCT);
    matterId = await call("create_matter", {
      new: { title: "Lease", client: "Acme", governingLaw: "GB-EW", jurisdictions: ["GB-EW"] },
    });
    assert.equal(await call("trust_matter_directory", { matterId, path: folder }), null);
    documentId = await call("attach_document", { matterId, sourcePath: "Site plan.pdf" });
    await call("extract_document", { documentId });
    await writeLargePdf(join(folder, "Bundle.pdf"), LARGE_PDF_BYTES, "Hearing bundle, volume one");
  });
  after(async () => {
    await app?.close();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  test("a page whose picture is too large shows its text and a notice, within 1.5 GiB", async () => {
    const size = (await readFile(join(folder, "Site plan.pdf"))).length;
    assert.ok(size < 1024 * 1024, `the file is ${size} bytes`);
    const pid = await webProcessOf(app.home);
    await resetPeak(pid);

    await app.driver.get(`pellarion://app/matters/${matterId}/documents/${documentId}`);
    await find(withText("h2", "Site plan.pdf"));
    const notice = await find(By.css(".pn-pdf-page[data-page='1'] .pn-pdf-picture-notice"));
    assert.equal(
      await notice.getText(),
      "A picture on this page is too large to show here. Open the file in another program to see it.",
    );
    await find(
      By.xpath("//div[contains(@class,'pn-pdf-text-layer')]/span[normalize-space()='Site plan of the premises']"),
    );
    await find(By.css(".pn-pdf-page[data-page='1'] canvas"));

    const { peak } = await memoryMiB(pid);
    console.log(`web process peak while showing the page: ${peak} MiB`);
    assert.ok(peak < PEAK_LIMIT_MIB, `the web process peaked at ${peak} MiB`);
  });

  test("a 60 MB PDF opens in the viewer, the application growing by at most three times its size", async () => {
    const bundleId = await call("attach_document", { matterId, sourcePath: "Bundle.pdf" });
    const pid = await appProcessOf(app.home);
    const before = await memoryMiB(pid);
    await resetPeak(pid);

    await app.driver.get(`pellarion://app/matters/${matterId}/documents/${bundleId}`);
    await find(withText("h2", "Bundle.pdf"));
    await find(
      By.xpath("//div[contains(@class,'pn-pdf-text-layer')]/span[normalize-space()='Hearing bundle, volume one']"),
    );

    const grown = (await memoryMiB(pid)).peak - before.rss;
    const limit = (3 * LARGE_PDF_BYTES) / (1024 * 1024);
    console.log(`application process grew by ${grown} MiB at its peak (limit ${limit} MiB)`);
    // The release build holds the bound; a sanitized one only shows the file.
    if (!SANITIZED) assert.ok(grown <= limit, `the application grew by ${grown} MiB`);
  });
});
