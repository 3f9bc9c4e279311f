// The Drafts tab and the draft editor through the real window: no drafts,
// the states the native side refuses, a draft made with a brief and three
// sections, its run against the fake model provider with every section
// turning to "Generating…" and then to its text, a blank filled in, and the
// exported DOCX read back by our own reader (attached and extracted in the
// app) and by python-docx. Export goes through the bridge: the native save
// dialog cannot be driven.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { By, Key } from "selenium-webdriver";

import { PRODUCT, launch } from "./lib/app.mjs";
import { anthropicReply, modelRouting, startFakeProvider } from "./lib/fake-provider.mjs";
import { pageOf, withText } from "./lib/page.mjs";

const READ_DOCX = join(dirname(fileURLToPath(import.meta.url)), "..", "drafting", "read_docx.py");
const TITLE = "Share Purchase Agreement";
const SECTIONS = [
  ["Parties", "Name the buyer and the seller.", "This agreement is made between Acme Ltd and Widgets Ltd."],
  ["Price", "State the price and when it is paid.", "The price is paid on [LAWYER TO CONFIRM: completion date]."],
  ["Warranties", "The seller's warranties.", "The seller warrants title to the shares [citation needed]."],
];

describe("drafts through the real window", () => {
  let app;
  let fake;
  let folder;
  let matterId;
  let draftId;

  const { find, click, gone, call } = pageOf(() => app);
  const open = (path) => app.driver.get(`pellarion://app/matters/${path}`);
  const type = async (locator, text) => (await find(locator)).sendKeys(text);

  before(async () => {
    fake = await startFakeProvider();
    folder = await mkdtemp(join(tmpdir(), "pellarion-drafts-"));
    app = await launch(PRODUCT, { env: modelRouting("anthropic", `${fake.url}/v1`, "claude-e2e") });
    matterId = await call("create_matter", {
      new: { title: "Project Atlas", client: "Acme Ltd", governingLaw: "GB-EW", jurisdictions: ["GB-EW"] },
    });
    await call("trust_matter_directory", { matterId, path: folder });
  });
  after(async () => {
    await app?.close();
    fake?.stop();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  test("no drafts yet, and a draft the native side does not know", async () => {
    await open(`${matterId}/drafts`);
    await find(withText("p", "No drafts yet."));
    await find(withText("p", "Create one to start drafting sections."));

    await open(`${matterId}/drafts/00000000-0000-4000-8000-000000000000`);
    await find(withText("div", "Could not load draft. draft not found"));
  });

  test("a draft with a brief and three sections, saved for later, lands in its editor", async () => {
    await open(`${matterId}/drafts`);
    await click(withText("button", "New draft"));
    await find(withText("h2", "New draft"));
    await type(By.css("input[placeholder='e.g. Share Purchase Agreement']"), TITLE);
    await type(By.id("new-draft-brief"), "Acme Ltd buys all the shares of Widgets Ltd.");
    await click(withText("button", "Add another section"));
    await click(withText("button", "Add another section"));
    for (const [index, [title, brief]] of SECTIONS.entries()) {
      await type(By.css(`input[aria-label='Sections (optional) ${index + 1}']`), title);
      await type(By.xpath(`(//div[@data-testid='new-draft-row'])[${index + 1}]/input[2]`), brief);
    }
    await click(withText("button", "Save for later"));
    await find(withText("h2", TITLE));
    draftId = (await app.driver.getCurrentUrl()).split("/drafts/")[1];
    await find(withText("p", "Acme Ltd buys all the shares of Widgets Ltd."));
    for (const [title] of SECTIONS) {
      await find(
        By.xpath(
          `//section[@data-testid='section-card'][h3[normalize-space()='${title}']]//p[contains(., 'Not started')]`,
        ),
      );
    }
  });

  test("Run turns every section to Generating… and then to its text", async () => {
    await fake.script(
      "POST /v1/messages",
      SECTIONS.map(([title, , text]) => anthropicReply(`SECTION_TITLE\\t${title}`, text, 1500)),
    );
    await click(withText("button", "Run"));
    await find(withText("button", "Running…"));
    for (const [title] of SECTIONS) {
      await find(
        By.xpath(
          `//section[@data-testid='section-card'][h3[normalize-space()='${title}']]//p[contains(., 'Generating…')]`,
        ),
      );
    }
    await find(withText("button", "Run"));
    await find(withText("p", SECTIONS[0][2]));
    await find(By.xpath(`//button[normalize-space()='completion date']`));
    await find(withText("p", "1 blank to fill in"));
    await find(withText("p", "1 thing to check"));
    await find(By.xpath("//li[starts-with(normalize-space(), 'Citation needed: ')]"));
    const stats = await fake.stats();
    assert.equal(stats.count, 3);
    assert.ok(stats.max_in_flight <= 4);
  });

  test("a blank filled in place replaces only its marker", async () => {
    await click(By.xpath("//button[normalize-space()='completion date']"));
    const input = await find(By.css("input[aria-label='completion date']"));
    await input.sendKeys("30 June 2026", Key.ENTER);
    await find(withText("p", "The price is paid on 30 June 2026."));
    await gone(withText("p", "1 blank to fill in"));
    const view = await call("get_draft_view", { draftId });
    assert.deepEqual(
      view.numbered.map((line) => `${line.number} ${line.text}`),
      ["1. " + SECTIONS[0][2], "2. The price is paid on 30 June 2026.", "3. " + SECTIONS[2][2]],
    );
  });

  test("the exported DOCX reads back as the view numbers it, in our reader and in python-docx", async () => {
    const path = join(folder, "SPA.docx");
    assert.equal(await call("export_draft", { draftId, path }), null);
    const expected = [TITLE, "1. " + SECTIONS[0][2], "2. The price is paid on 30 June 2026.", "3. " + SECTIONS[2][2]];

    const python = JSON.parse(execFileSync("/usr/bin/python3", [READ_DOCX, path], { encoding: "utf8" }));
    assert.deepEqual(
      python.paragraphs.map((p) => p.text),
      expected,
    );
    assert.deepEqual(python.paragraphs[0].bold, [true]);

    const documentId = await call("attach_document", { matterId, sourcePath: "SPA.docx" });
    await call("extract_document", { documentId });
    const document = await call("get_document", { documentId });
    assert.equal(document.extraction.outcome.type, "text");
    assert.deepEqual(
      document.extraction.outcome.paragraphs.map((p) => p.text),
      expected,
    );
  });

  test("delete asks first and the draft leaves the list", async () => {
    await open(`${matterId}/drafts`);
    await find(By.xpath(`//li[@data-testid='draft-row'][.//span[normalize-space()='${TITLE}']]`));
    await find(withText("span", "3 sections · Updated less than a minute ago"));
    await click(By.css(`button[aria-label='Delete ${TITLE}']`));
    await find(withText("h2", "Delete this draft?"));
    await click(By.xpath("//*[@role='dialog']//button[normalize-space()='Delete draft']"));
    await gone(By.css("[role=dialog]"));
    await find(withText("p", "No drafts yet."));
    await gone(By.css("[data-testid=draft-row]"));
  });

  test("Create and draft with a title alone stays on Drafting… until the one section it is given is written", async () => {
    await fake.script("POST /v1/messages", [anthropicReply("SECTION_TITLE\\tBoard minutes", "The board met.", 1500)]);
    await click(withText("button", "New draft"));
    await type(By.css("input[placeholder='e.g. Share Purchase Agreement']"), "Board minutes");
    await click(withText("button", "Create and draft"));
    await find(withText("button", "Drafting…"));
    await find(withText("h2", "Board minutes"));
    await find(By.xpath("//section[@data-testid='section-card'][h3[normalize-space()='Board minutes']]"));
    await find(withText("p", "The board met."));
  });
});
