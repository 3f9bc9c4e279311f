// The document viewer while a lawyer moves between documents: sixty switches
// through the "Switch document" list, by keyboard and by mouse, quickly (the
// next choice before the page has settled) and slowly, across every kind of
// document the viewer shows — text PDFs, a scan before and after it is read
// by a model (the fake provider over HTTP), a DOCX, a 0-byte and a
// password-protected PDF that could not be processed, and a file deleted
// from the folder — in both themes. The viewer must never fall over, log no
// error, keep the keyboard on the switcher, and end on the last document
// chosen, drawn from its own file.

import assert from "node:assert/strict";
import { copyFile, mkdtemp, rm, unlink, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { By, Key, until } from "selenium-webdriver";

import { PRODUCT, launch } from "./lib/app.mjs";
import { DARK_PIXELS } from "./lib/canvas.mjs";
import { modelRouting, startFakeProvider } from "./lib/fake-provider.mjs";
import { WAIT_MS, pageOf, withText } from "./lib/page.mjs";

const HERE = dirname(fileURLToPath(import.meta.url));
const FIXTURES = join(HERE, "..", "fixtures", "documents");

// Well under the ~10 s a missing file once took to say so, and far above the
// moment it takes: a slow machine does not fail this.
const MISSING_FILE_MS = 3_000;

// The documents in the order they are attached, which is the switcher's.
// `file` is the committed fixture (null: an empty file).
const DOCUMENTS = [
  { title: "Supply agreement.pdf", file: "contract.pdf" },
  { title: "Scan.pdf", file: "ocr-scan.pdf" },
  { title: "Memo.pdf", file: "memo.pdf" },
  { title: "Lists.docx", file: "lists.docx" },
  { title: "Empty.pdf", file: null },
  { title: "Locked.pdf", file: "encrypted.pdf" },
  { title: "Gone.pdf", file: "memo.pdf" },
  { title: "Site photo.pdf", file: "scan.pdf" },
];
const LAST = DOCUMENTS.length - 1;

// Words of a text PDF's first page, which its text layer shows and no other
// document's does.
const OWN_WORDS = { "Supply agreement.pdf": "SUPPLY AGREEMENT", "Memo.pdf": "Memorandum on the Lease" };

// Records what the page reports as going wrong: console errors, uncaught
// errors and unhandled rejections. It lives as long as the page, and the
// viewer moves by the router alone, so it sees the whole test.
const WATCH_FAULTS = `
  if (window.__faults) return;
  const faults = (window.__faults = []);
  const text = (value) => (value instanceof Error ? value.stack || value.message : String(value));
  const error = console.error.bind(console);
  console.error = (...args) => {
    faults.push("console.error: " + args.map(text).join(" "));
    error(...args);
  };
  window.addEventListener("error", (event) => faults.push("error: " + text(event.error ?? event.message)));
  window.addEventListener("unhandledrejection", (event) => faults.push("unhandled rejection: " + text(event.reason)));`;

describe("the document viewer while switching between documents", () => {
  let app;
  let fake;
  let folder;
  let matterId;
  let scanRead = false;
  const ids = [];

  const { find, click, call } = pageOf(() => app);
  const script = (source, ...args) => app.driver.executeScript(source, ...args);
  const switcher = () => find(By.css("select[aria-label='Switch document']"));
  const faults = () => script("return window.__faults ?? []");

  // The router's error box, which replaces a screen that threw.
  const ERROR_BOX = By.xpath("//*[starts-with(normalize-space(), 'Something went wrong')]");

  // The viewer must never be replaced by the error box, and nothing may have
  // been reported.
  const assertSound = async (when) => {
    assert.equal((await app.driver.findElements(ERROR_BOX)).length, 0, `the error box is shown (${when})`);
    assert.deepEqual(await faults(), [], `errors reported (${when})`);
  };

  const pages = (count) =>
    app.driver.wait(
      async () => (await app.driver.findElements(By.css(".pn-pdf-page"))).length === count,
      WAIT_MS,
      `${count} page boxes`,
    );
  const inked = async () => {
    const canvas = await find(By.css(".pn-pdf-page[data-page='1'] canvas"));
    await app.driver.wait(async () => (await script(DARK_PIXELS, canvas)) > 500, WAIT_MS, "page 1 drawn");
  };
  const textLayerSays = (text) =>
    find(By.xpath(`//div[contains(@class,'pn-pdf-text-layer')]/span[normalize-space()='${text}']`));

  // Waits until document `index` is on show, all of it from its own file.
  const settledOn = async (index) => {
    const { title } = DOCUMENTS[index];
    // A viewer that fell over never shows the title: say so at once.
    await app.driver.wait(
      async () =>
        (await app.driver.findElements(withText("h2", title))).length > 0 ||
        (await app.driver.findElements(ERROR_BOX)).length > 0,
      WAIT_MS,
      `${title} or the error box`,
    );
    await assertSound(`opening ${title}`);
    assert.equal(await (await switcher()).getAttribute("value"), ids[index]);
    switch (title) {
      case "Supply agreement.pdf":
        await pages(3);
        await find(By.xpath("//*[normalize-space()='Page 1 of 3']"));
        await textLayerSays("SUPPLY AGREEMENT");
        await inked();
        break;
      case "Scan.pdf":
        if (!scanRead) {
          await find(withText("h3", "Scanned — no text layer"));
          break;
        }
        await pages(3);
        await find(By.xpath("//*[normalize-space()='Page 1 of 3']"));
        await inked();
        break;
      case "Memo.pdf":
        await pages(1);
        await textLayerSays("Memorandum on the Lease");
        await inked();
        break;
      case "Lists.docx":
        await find(By.xpath("//section[contains(@class,'docx')]//*[normalize-space()='Services Agreement']"));
        break;
      case "Empty.pdf":
        await find(withText("h3", "Could not be processed"));
        break;
      case "Locked.pdf":
        await find(withText("h3", "Could not be processed"));
        await find(withText("p", "this PDF is password-protected; Pellarion cannot read its text"));
        break;
      case "Gone.pdf":
        await find(By.xpath("//*[@role='alert'][starts-with(normalize-space(), 'Could not display this document.')]"));
        break;
      case "Site photo.pdf":
        await find(withText("h3", "Scanned — no text layer"));
        break;
    }
    // A document shows nothing of another: no page boxes beside a notice,
    // no DOCX beside a PDF, no other PDF's text.
    const kind = await script(
      `return { pdf: document.querySelectorAll(".pn-pdf-page").length,
                docx: document.querySelectorAll(".pn-docx-content section.docx").length,
                text: [...document.querySelectorAll(".pn-pdf-text-layer")].map((layer) => layer.textContent).join(" ") };`,
    );
    for (const [owner, words] of Object.entries(OWN_WORDS)) {
      assert.equal(kind.text.includes(words), owner === title, `${title} shows "${words}"`);
    }
    const pdfPages =
      {
        "Supply agreement.pdf": 3,
        "Memo.pdf": 1,
        "Scan.pdf": scanRead ? 3 : 0,
      }[title] ?? 0;
    assert.equal(kind.pdf, pdfPages, `${title}: page boxes`);
    assert.equal(kind.docx > 0, title === "Lists.docx", `${title}: DOCX pages`);
  };

  // The keyboard stays on the switcher after every change.
  const assertFocusOnSwitcher = async () => {
    const focused = await script(
      "return document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.tagName",
    );
    assert.equal(focused, "Switch document");
  };

  let at = 0;
  let switches = 0;

  // The keyboard on the switcher, as a Tab or a click would put it.
  const focusSwitcher = async () => script("arguments[0].focus()", await switcher());

  // One step down (+1) or up (-1): the arrow key goes wherever the keyboard
  // is, as a lawyer's would, so a switcher that lost it moves no further.
  const press = async (direction) => {
    await app.driver
      .actions()
      .sendKeys(direction > 0 ? Key.ARROW_DOWN : Key.ARROW_UP)
      .perform();
    at += direction;
    switches += 1;
  };

  // A click on document `index` in the switcher's list.
  const choose = async (index) => {
    assert.notEqual(index, at, "a choice of the document on show changes nothing");
    await (await switcher()).findElement(By.css(`option[value='${ids[index]}']`)).click();
    at = index;
    switches += 1;
  };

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
    folder = await mkdtemp(join(tmpdir(), "pellarion-viewer-switching-"));
    for (const { title, file } of DOCUMENTS) {
      if (file) await copyFile(join(FIXTURES, file), join(folder, title));
      else await writeFile(join(folder, title), "");
    }
    app = await launch(PRODUCT, {
      env: modelRouting("openai", `${fake.url}/v1`, "eye"),
    });
    matterId = await call("create_matter", {
      new: {
        title: "Acme supply",
        client: "Acme Holdings",
        governingLaw: "GB-EW",
        jurisdictions: ["GB-EW"],
      },
    });
    assert.equal(await call("trust_matter_directory", { matterId, path: folder }), null);
    for (const { title } of DOCUMENTS) {
      const documentId = await call("attach_document", {
        matterId,
        sourcePath: title,
      });
      ids.push(documentId);
      await call("extract_document", { documentId });
    }
    await unlink(join(folder, "Gone.pdf"));
    await app.driver.get(`pellarion://app/matters/${matterId}/documents/${ids[0]}`);
    await settledOn(0);
    await script(WATCH_FAULTS);
  });
  after(async () => {
    await app?.close();
    fake?.stop();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  test("slowly by keyboard, each document in turn shows its own body, the missing file's error at once", async () => {
    await focusSwitcher();
    for (let index = 1; index <= LAST; index++) {
      const started = Date.now();
      await press(1);
      if (DOCUMENTS[index].title === "Gone.pdf") {
        await app.driver.wait(
          until.elementLocated(
            withText("*[@role='alert']", "Could not display this document. the file is no longer in the folder"),
          ),
          MISSING_FILE_MS,
          "the missing file's error",
        );
        assert.ok(Date.now() - started < MISSING_FILE_MS);
      }
      await settledOn(index);
      await assertFocusOnSwitcher();
      await assertSound(`keyboard to ${DOCUMENTS[index].title}`);
    }
  });

  test("quickly by keyboard, both ways, the last choice is what shows", async () => {
    if (at !== LAST) await choose(LAST);
    await focusSwitcher();
    for (let index = LAST; index > 0; index--) await press(-1);
    for (let index = 0; index < 4; index++) await press(1);
    await settledOn(at);
    await assertFocusOnSwitcher();
    await assertSound("quick keyboard");
  });

  test("a scan read while the lawyer moves on is shown as pages once she comes back", async () => {
    await choose(1);
    await settledOn(1);
    await click(withText("button", "Read this scan"));
    await choose(0);
    await choose(2);
    scanRead = true;
    await app.driver.wait(
      async () => (await call("get_document", { documentId: ids[1] })).extraction.outcome.type === "ocr",
      WAIT_MS,
      "the scan read",
    );
    await choose(1);
    await settledOn(1);
    await assertSound("scan read");
  });

  test("quickly by mouse, in no order, in the dark theme", async () => {
    await click(By.css("button[aria-label='Switch to dark theme']"));
    assert.equal(await script("return document.documentElement.dataset.theme"), "pellarion-dark");
    for (const index of [0, 1, 0, 2, 6, 3, 1, 5, 0, 4, 7, 1, 3, 2, 6, 0]) await choose(index);
    await settledOn(at);
    await assertSound("quick mouse");
  });

  test("slowly by mouse, every document, in the dark theme", async () => {
    for (const index of [1, 3, 0, 6, 2, 7, 4, 5, 0]) {
      await choose(index);
      await settledOn(index);
      await assertSound(`mouse to ${DOCUMENTS[index].title}`);
    }
  });

  test("quickly by keyboard in the light theme again, ending on the text PDF after the scan", async () => {
    await click(By.css("button[aria-label='Switch to light theme']"));
    await focusSwitcher();
    for (let index = 0; index < LAST; index++) await press(1);
    for (let index = LAST; index > 0; index--) await press(-1);
    await press(1);
    await press(-1);
    await settledOn(0);
    await assertFocusOnSwitcher();
    await assertSound("quick keyboard, light");
    assert.ok(switches >= 60, `${switches} switches`);
  });
});
