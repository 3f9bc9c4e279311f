// Keyboard focus through the real window, with real key presses: where a
// control is disabled while its work runs, or the screen that held the focus
// goes away, the focus lands on a control that carries on, never on the
// page's body. A scope box keeps it while the scope saves; the composer takes
// it back when the reply ends; "Create and run" hands it to the new table, and
// the new draft dialog to the new draft.

import assert from "node:assert/strict";
import { copyFile, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { By, Key } from "selenium-webdriver";

import { PRODUCT, launch } from "./lib/app.mjs";
import { anthropicReply, modelRouting, startFakeProvider } from "./lib/fake-provider.mjs";
import { WAIT_MS, pageOf, withText } from "./lib/page.mjs";

const FIXTURES = join(dirname(fileURLToPath(import.meta.url)), "..", "fixtures", "documents");

describe("keyboard focus through the real window", () => {
  let app;
  let fake;
  let folder;
  let matterId;
  let memoId;

  const { find, click, gone, call } = pageOf(() => app);
  const open = (path) => app.driver.get(`pellarion://app/matters/${matterId}${path}`);
  const keys = (...pressed) =>
    app.driver
      .actions()
      .sendKeys(...pressed)
      .perform();
  // The focused element is `element`, and so not the page's body.
  const hasFocus = async (element, what) => {
    const at = await app.driver.executeScript(
      "return document.activeElement === null ? 'nothing' : document.activeElement.tagName",
    );
    assert.notEqual(at, "BODY", `the focus fell to the page: ${what}`);
    assert.equal(await app.driver.executeScript("return document.activeElement === arguments[0]", element), true, what);
  };
  // `element` takes the focus once the screen that held it is gone.
  const landsOn = async (element, what) => {
    await app.driver.wait(
      () => app.driver.executeScript("return document.activeElement === arguments[0]", element),
      WAIT_MS,
      `the focus did not land ${what}`,
    );
    await hasFocus(element, what);
  };

  before(async () => {
    fake = await startFakeProvider();
    folder = await mkdtemp(join(tmpdir(), "pellarion-focus-"));
    await copyFile(join(FIXTURES, "memo.pdf"), join(folder, "Memo.pdf"));
    app = await launch(PRODUCT, { env: modelRouting("anthropic", `${fake.url}/v1`, "claude-focus") });
    matterId = await call("create_matter", {
      new: { title: "Harbour lease", client: "Harbour Ltd", governingLaw: "GB-EW", jurisdictions: ["GB-EW"] },
    });
    await call("trust_matter_directory", { matterId, path: folder });
    memoId = await call("attach_document", { matterId, sourcePath: "Memo.pdf" });
    await call("extract_document", { documentId: memoId });
  });
  after(async () => {
    await app?.close();
    fake?.stop();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  test("Space on a scope box keeps the focus on it while the scope saves; Space again ticks it back", async () => {
    await open("/chat");
    await click(withText("button", "1 of 1 documents in scope"));
    await keys(Key.TAB);
    const box = await find(By.xpath("//label[.//span[normalize-space()='Memo.pdf']]//input[@type='checkbox']"));
    await hasFocus(box, "Tab from the trigger");

    await keys(Key.SPACE);
    await find(withText("button", "0 of 1 documents in scope"));
    assert.deepEqual(await call("get_chat_scope", { matterId }), { matterId, documentIds: [] });
    await hasFocus(box, "after the scope was saved");
    await app.driver.wait(async () => (await box.getAttribute("aria-disabled")) === null, WAIT_MS, "still saving");

    await keys(Key.SPACE);
    await find(withText("button", "1 of 1 documents in scope"));
    assert.equal(await box.isSelected(), true);
    await hasFocus(box, "after the second save");
  });

  test("Enter in the composer sends, and the composer has the focus again when the reply ends", async () => {
    const question = "May the landlord enter?";
    await fake.script("POST /v1/messages", [anthropicReply(question, "The landlord must give notice.", 500)]);
    await open("/chat");
    const composer = await find(By.css("textarea"));
    await composer.click();
    await keys(question, Key.ENTER);
    await find(By.css("[role='status'][aria-label='Waiting for a reply']"));
    await find(By.xpath("//*[@data-role='assistant'][contains(., 'The landlord must give notice.')]"));
    await app.driver.wait(() => composer.isEnabled(), WAIT_MS, "the composer stayed disabled");
    await hasFocus(composer, "when the reply ended");
    await keys("And at night?");
    assert.equal(await composer.getAttribute("value"), "And at night?");
  });

  test("Create and run moves the focus into the new table", async () => {
    await fake.script("POST /v1/messages", [anthropicReply(memoId, "Sorry, nothing.", 300)]);
    await open("/tables");
    await click(withText("button", "New comparison"));
    await (await find(By.css("input[placeholder='e.g. Grounds for quashing']"))).sendKeys("Parties");
    await (await find(By.css("input[aria-label='Questions 1']"))).sendKeys("Landlord");
    await (
      await find(By.css("input[placeholder='The question, e.g. Which court decided this?']"))
    ).sendKeys("Who is the landlord?");
    const submit = await find(By.xpath("//*[@role='dialog']//button[normalize-space()='Create and run']"));
    await app.driver.executeScript("arguments[0].focus()", submit);
    await keys(Key.ENTER);
    await find(By.xpath("//*[@role='dialog']//button[normalize-space()='Running…']"));
    const heading = await find(withText("h2", "Parties"));
    await gone(By.css("[role=dialog]"));
    await landsOn(heading, "on the new table");
  });

  test("Enter in the new draft dialog moves the focus to the new draft", async () => {
    await open("/drafts");
    await click(withText("button", "New draft"));
    const title = await find(By.css("input[placeholder='e.g. Share Purchase Agreement']"));
    await title.click();
    await keys("Board minutes", Key.ENTER);
    const heading = await find(withText("h2", "Board minutes"));
    await gone(By.css("[role=dialog]"));
    await landsOn(heading, "on the new draft");
  });
});
