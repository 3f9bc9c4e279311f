// The working screens as a lawyer meets them, in the smallest window
// (768 × 600) and filled: a chat thread with answers, a comparison grid with
// rows and the viewer with a page each keep their working area in view and
// pass the accessibility scan in both themes; a verdict that shows without
// colour; the thread that opens at its newest turn and then never scrolls by
// itself when an answer arrives; a failed turn that says what to do; the
// keys of the viewer and the grid; a DOCX shown as its extracted text reads.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFile, mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { By, Key } from "selenium-webdriver";

import { scanAccessibility } from "./lib/accessibility.mjs";
import { PRODUCT, launch } from "./lib/app.mjs";
import { anthropicReply, modelRouting, startFakeProvider } from "./lib/fake-provider.mjs";
import { WAIT_MS, pageOf, withText } from "./lib/page.mjs";

const FIXTURES = join(dirname(fileURLToPath(import.meta.url)), "..", "fixtures", "documents");
const SMALLEST = { width: 768, height: 600 };
const LEASES = ["Lease A", "Lease B", "Lease C", "Lease D", "Lease E", "Lease F"];
const FOUND_QUOTE = "forty-eight hours' written notice";
const NOT_FOUND = "Source [2] — NOT FOUND in the document cited. This quote could not be verified.";
const VERIFIED = "Source [1] — verified against the document";
const UNREACHABLE =
  "Pellarion could not reach the AI provider. Check this computer's internet connection, then ask again.";

// lists.docx (LibreOffice) with a non-breaking hyphen typed into one of its
// paragraphs, as Word writes one: "excluding non‑refundable taxes."
const WITH_HYPHEN = `
import shutil, sys, zipfile
source, target = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename == "word/document.xml":
            old = b"<w:t>excluding taxes.</w:t>"
            assert old in data
            data = data.replace(old, b"<w:t xml:space=\\"preserve\\">excluding non</w:t><w:noBreakHyphen/><w:t>refundable taxes.</w:t>")
        zout.writestr(item, data)
`;

// One Anthropic stream of `text` in pieces of a few words, each after `delayMs`.
function anthropicStream(text, delayMs) {
  const pieces = text.match(/\S+\s*/g);
  return {
    event_delay_ms: delayMs,
    sse: [
      { type: "message_start", message: { usage: { input_tokens: 9 } } },
      { type: "content_block_start", index: 0, content_block: { type: "text", text: "" } },
      ...pieces.map((piece) => ({ type: "content_block_delta", index: 0, delta: { type: "text_delta", text: piece } })),
      { type: "content_block_stop", index: 0 },
      { type: "message_delta", delta: { stop_reason: "end_turn" } },
      { type: "message_stop" },
    ],
  };
}

const longAnswer = (n) =>
  Array.from(
    { length: 6 },
    (_, line) => `Point ${line + 1} of answer ${n}: the landlord must give written notice before entering.`,
  ).join("\n\n");

describe("the working screens at 768 × 600, filled", () => {
  let app;
  let fake;
  let folder;
  let shots;
  let matterId;
  let tableId;
  const ids = {};

  const { find, click, gone, call } = pageOf(() => app);
  const open = (path) => app.driver.get(`pellarion://app/matters/${matterId}${path}`);
  const script = (source, ...args) => app.driver.executeScript(source, ...args);
  const shoot = async (name) =>
    writeFile(join(shots, `${name}.png`), Buffer.from(await app.driver.takeScreenshot(), "base64"));
  const active = () => app.driver.switchTo().activeElement();
  const press = async (...keys) => (await active()).sendKeys(...keys);
  const statusIs = (text) => find(By.xpath(`//*[@role='status'][normalize-space()='${text}']`));
  const assistantBubbles = By.css("[data-testid='chat-message'][data-role='assistant']");

  // How much of `element` shows inside the visible box of `area`, in px.
  const VISIBLE_PART = `
    const [element, area] = arguments;
    const a = area.getBoundingClientRect(), e = element.getBoundingClientRect();
    const top = Math.max(a.top, e.top, 0), bottom = Math.min(a.bottom, e.bottom, innerHeight);
    return Math.max(0, bottom - top);`;
  const visiblePart = (element, area) => script(VISIBLE_PART, element, area);

  // Waits until the last of `items` (under `area`) has its foot in view.
  const lastInView = (area, items, what) =>
    app.driver.wait(
      () =>
        script(
          `const area = arguments[0];
           const items = area.querySelectorAll(arguments[1]);
           const last = items[items.length - 1];
           if (!last) return false;
           const a = area.getBoundingClientRect(), e = last.getBoundingClientRect();
           return e.bottom <= a.bottom + 2 && e.bottom > a.top;`,
          area,
          items,
        ),
      WAIT_MS,
      what,
    );

  // Sends `question` through the bridge and waits for its answer to be stored.
  const ask = async (question) => {
    const before = (await call("get_chat_thread", { matterId })).length;
    await call("send_chat_message", { matterId, content: question });
    await app.driver.wait(
      async () => (await call("get_chat_thread", { matterId })).length >= before + 2,
      WAIT_MS,
      `the answer to ${question}`,
    );
  };

  before(async () => {
    fake = await startFakeProvider();
    folder = await mkdtemp(join(tmpdir(), "pellarion-screens-"));
    shots = process.env.PELLARION_E2E_SHOTS ?? join(folder, "shots");
    await mkdir(shots, { recursive: true });
    const files = join(folder, "files");
    await mkdir(files);
    for (const lease of LEASES) await copyFile(join(FIXTURES, "memo.pdf"), join(files, `${lease}.pdf`));
    await copyFile(join(FIXTURES, "lists.docx"), join(files, "Lists.docx"));
    execFileSync("python3", ["-c", WITH_HYPHEN, join(FIXTURES, "lists.docx"), join(files, "Hyphens.docx")]);

    app = await launch(PRODUCT, { env: modelRouting("anthropic", `${fake.url}/v1`, "claude-e2e") });
    matterId = await call("create_matter", {
      new: {
        title: "Acquisition of Northwind Logistics by Harbour Holdings",
        client: "Harbour Holdings Ltd",
        governingLaw: "GB-EW",
        jurisdictions: ["GB-EW"],
      },
    });
    await call("trust_matter_directory", { matterId, path: files });
    await call("attach_all_documents", { matterId });
    for (const document of await call("list_documents", { matterId })) {
      await call("extract_document", { documentId: document.id });
      ids[document.title] = document.id;
    }

    // A thread with answers, the first citing one quote that is in the
    // memo and one that is not.
    const memo = ids["Lease A.pdf"];
    await fake.script("POST /v1/messages", [
      anthropicStream(
        `${longAnswer(1)} [1] [2]\n\n<<<CITATIONS>>>\n1\t${memo}\t${FOUND_QUOTE}\n` +
          `2\t${memo}\tthe tenant may withhold rent at will\n<<<END CITATIONS>>>`,
        0,
      ),
      anthropicStream(longAnswer(2), 0),
      anthropicStream(longAnswer(3), 0),
    ]);
    await call("set_chat_scope", { matterId, documentIds: [memo] });
    for (const n of [1, 2, 3]) await ask(`Question ${n}: may the landlord enter without notice?`);

    // A comparison of two questions over every document.
    const table = await call("create_table", { matterId, name: "Lease terms" });
    tableId = table.id;
    const rent = await call("add_column", { tableId, name: "Rent", prompt: "What is the rent?", format: "text" });
    const term = await call("add_column", { tableId, name: "Term", prompt: "How long?", format: "text" });
    for (const [index, title] of Object.keys(ids).entries()) {
      await fake.script("POST /v1/messages", [
        anthropicReply(ids[title], `${rent.id}\t${index + 1}00 a month\n${term.id}\t${index + 2} years`),
      ]);
    }
    await call("run_table", { tableId });

    await app.driver.manage().window().setRect(SMALLEST);
    assert.deepEqual(await script("return [innerWidth, innerHeight]"), [SMALLEST.width, SMALLEST.height]);
  });
  after(async () => {
    await app?.close();
    fake?.stop();
    if (folder && !process.env.PELLARION_E2E_SHOTS) await rm(folder, { recursive: true, force: true });
  });

  test("the chat thread opens at its newest answer, with room to read, and passes the scan", async () => {
    await open("/chat");
    const thread = await find(By.css("[data-testid=chat-thread]"));
    await app.driver.wait(
      async () => (await app.driver.findElements(assistantBubbles)).length > 0,
      WAIT_MS,
      "the thread's answers",
    );
    // The sidebar has folded to its icons; the matter's heading is one line.
    const sidebar = await script("return document.querySelector('aside').getBoundingClientRect().width");
    assert.ok(sidebar <= 64, `the sidebar is ${sidebar}px wide`);
    const height = await script("return arguments[0].clientHeight", thread);
    assert.ok(height >= 160, `the thread is ${height}px tall`);
    await lastInView(thread, "[data-testid='chat-message']", "the thread did not open at its newest turn");
    const bubbles = await app.driver.findElements(assistantBubbles);
    assert.ok((await visiblePart(bubbles[bubbles.length - 1], thread)) >= 40, "the newest answer is not in view");
    await shoot("chat-768x600");
    await scanAccessibility(app, "chat thread with answers at 768 × 600");
  });

  test("a not-found citation carries a mark that a verified one does not", async () => {
    const thread = await find(By.css("[data-testid=chat-thread]"));
    await script("arguments[0].scrollTop = 0", thread);
    const notFound = await find(By.css(`button.pn-citation-chip[aria-label="${NOT_FOUND}"]`));
    const verified = await find(By.css(`button.pn-citation-chip[aria-label="${VERIFIED}"]`));
    assert.equal((await notFound.findElements(By.css("svg"))).length, 1);
    assert.equal((await verified.findElements(By.css("svg"))).length, 0);
    assert.equal(await notFound.getText(), "[2]");
    // Same size and colour rules otherwise: the mark adds to the chip's width only.
    const [a, b] = await script(
      "return [...arguments].map((chip) => chip.getBoundingClientRect().toJSON())",
      notFound,
      verified,
    );
    assert.equal(a.height, b.height);
    assert.ok(a.width > b.width);
    await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", notFound);
    await shoot("citation-verdicts");
  });

  test("the thread opens at its newest turn and does not scroll by itself when an answer arrives", async () => {
    await open("/chat");
    const thread = await find(By.css("[data-testid=chat-thread]"));
    await lastInView(thread, "[data-testid='chat-message']", "the thread did not open at its newest turn");
    const before = await script("return arguments[0].scrollTop", thread);

    await fake.script("POST /v1/messages", [anthropicStream(longAnswer(4), 40)]);
    await (await find(By.css("textarea"))).sendKeys("Question 4: and at night?", Key.ENTER);
    await app.driver.wait(
      async () => (await call("get_chat_thread", { matterId })).length === 8,
      WAIT_MS,
      "the fourth answer",
    );
    const composer = await find(By.css("textarea"));
    await app.driver.wait(() => composer.isEnabled(), WAIT_MS, "the composer stayed disabled");
    const after = await app.driver.executeAsyncScript(
      `const [thread, done] = arguments;
       requestAnimationFrame(() => requestAnimationFrame(() => done(thread.scrollTop)));`,
      thread,
    );
    assert.equal(after, before);
  });

  test("the comparison grid shows its rows, and the keys move between them and open one", async () => {
    await open(`/tables/${tableId}`);
    const grid = await find(By.css("[role=table]"));
    await find(withText("span", "7 years"));
    const rows = await app.driver.findElements(By.css("[data-testid=grid-row]"));
    let shown = 0;
    for (const row of rows) if ((await visiblePart(row, grid)) >= 40) shown++;
    assert.ok(shown >= 2, `only ${shown} whole rows of the grid are in view`);
    await shoot("grid-768x600");
    await scanAccessibility(app, "comparison grid with rows at 768 × 600");

    await app.driver.executeScript("arguments[0].focus()", rows[0]);
    await press(Key.ARROW_DOWN);
    assert.equal(await (await active()).getAttribute("aria-rowindex"), "3");
    await press(Key.ARROW_DOWN);
    await press(Key.ARROW_UP);
    assert.equal(await (await active()).getAttribute("aria-rowindex"), "3");
    const title = await (await (await active()).findElement(By.css("[role=rowheader]"))).getText();
    await press(Key.ENTER);
    const dialog = await find(By.css("[role=dialog]"));
    assert.match(await dialog.getText(), /^rent/i);
    assert.ok((await dialog.getText()).includes(title));
    await click(By.xpath("//*[@role='dialog']//button[normalize-space()='Close']"));
    await gone(By.css("[role=dialog]"));
  });

  test("the viewer shows a page at this size; its pages scroll from the keyboard and find keeps the reader's keys", async () => {
    await open(`/documents/${ids["Lease A.pdf"]}`);
    const area = await find(By.css(".pn-viewer-scroll"));
    const page = await find(By.css(".pn-pdf-page canvas"));
    assert.ok((await visiblePart(page, area)) >= 200, "less than 200px of the first page is in view");
    assert.equal(await area.getAttribute("tabindex"), "0");
    await shoot("viewer-768x600");
    await scanAccessibility(app, "viewer with a page at 768 × 600");

    // The pages take the keyboard.
    await app.driver.executeScript("arguments[0].focus()", area);
    await press(Key.PAGE_DOWN);
    await app.driver.wait(() => script("return arguments[0].scrollTop > 0", area), WAIT_MS, "Page Down did nothing");

    // Ctrl+F, then Enter and Shift+Enter through the matches, Escape to clear.
    await press(Key.CONTROL, "f");
    const field = await find(By.css("input[aria-label='Find in document']"));
    assert.equal(await (await active()).getId(), await field.getId());
    await press("notice");
    const first = await find(By.xpath("//*[@role='status'][starts-with(normalize-space(), '1 of ')]"));
    const total = Number((await first.getText()).split(" of ")[1]);
    assert.ok(total >= 2, `only ${total} matches of "notice"`);
    await press(Key.ENTER);
    await statusIs(`2 of ${total}`);
    await press(Key.SHIFT, Key.ENTER);
    await press(Key.SHIFT, Key.ENTER);
    await statusIs(`${total} of ${total}`);
    await press(Key.ESCAPE);
    assert.equal(await field.getAttribute("value"), "");
    await gone(By.css("mark.pn-highlight"));
  });

  test("a DOCX keeps its non-breaking hyphens and marks a quote in a tracked paragraph where it stands", async () => {
    await open(`/documents/${ids["Hyphens.docx"]}`);
    const paragraph = await find(By.xpath("//section[contains(@class,'docx')]//p[contains(., 'refundable')]"));
    assert.ok((await paragraph.getText()).includes("excluding non\u2011refundable taxes."), await paragraph.getText());
    const extracted = await call("get_document", { documentId: ids["Hyphens.docx"] });
    assert.ok(JSON.stringify(extracted.extraction).includes("excluding non-refundable taxes."));

    await app.driver.get(
      `pellarion://app/matters/${matterId}/documents/${ids["Lists.docx"]}?quote=${encodeURIComponent("payable within sixty days")}`,
    );
    await statusIs("1 of 1");
    const marked = await script(
      `return [...document.querySelectorAll("mark.pn-highlight")].map((mark) => [mark.textContent, mark.closest("del") !== null]);`,
    );
    // The matcher marks the words; the spaces between runs may stay outside.
    assert.equal(marked.map(([text]) => text).join("").replace(/\s/g, ""), "payablewithinsixtydays");
    assert.ok(marked.every(([, removed]) => !removed), "a mark lies in the tracked deletion");
    await scanAccessibility(app, "DOCX viewer with a quote at 768 × 600");
  });

  test("the palette with nothing found passes the scan", async () => {
    await open("");
    await find(By.xpath("//nav[@aria-label='Matter sections']"));
    await script("document.querySelector('header button').click()");
    const input = await find(By.css("[data-command-palette] input"));
    await input.sendKeys("zzzz-nothing");
    await find(withText("div", "No results."));
    await scanAccessibility(app, "command palette without results at 768 × 600");
    await press(Key.ESCAPE);
    await gone(By.css("[data-command-palette]"));
  });

  test("a failed turn shows in the thread with what to do; its toast has the provider's own words", async () => {
    fake.stop();
    await open("/chat");
    await (await find(By.css("textarea"))).sendKeys("Question 6: will it fail?", Key.ENTER);
    const failure = await app.driver.wait(
      async () => (await app.driver.findElements(By.css("[data-testid=chat-failure]")))[0] ?? null,
      60_000,
      "the failed turn",
    );
    assert.match(await failure.getText(), /^This answer stopped before it was finished\./);
    assert.ok((await failure.getText()).includes(UNREACHABLE));
    const toast = await find(By.css("[data-sonner-toast][data-type=error]"));
    assert.match(await toast.getText(), /127\.0\.0\.1.*port/);
    // The thread does not scroll by itself; the reader brings the turn into view.
    await script("arguments[0].scrollIntoView({ block: 'end' })", failure);
    await shoot("chat-failed-turn");
    await scanAccessibility(app, "chat with a failed turn at 768 × 600");
  });
});
