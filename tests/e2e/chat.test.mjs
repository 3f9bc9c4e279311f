// The Chat tab through the real window: a question answered by the fake
// model provider over HTTP, streamed in token by token, its citations
// checked against the attached memo (one found, one not), the chip that
// opens the viewer at its quote, and the thread found again after a
// restart; a reply the provider refuses; with the tab's loading, empty and
// error states.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { copyFile, mkdtemp, rm, unlink } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { By, Key } from "selenium-webdriver";

import { PRODUCT, launch } from "./lib/app.mjs";
import { modelRouting, startFakeProvider } from "./lib/fake-provider.mjs";
import { WAIT_MS, pageOf, withText } from "./lib/page.mjs";

const HERE = dirname(fileURLToPath(import.meta.url));
const FIXTURES = join(HERE, "..", "fixtures", "documents");

const QUESTION = "May the landlord enter without notice?";
const FOUND_QUOTE = "forty-eight hours' written notice";
const INVENTED_QUOTE = "the tenant may withhold rent at will";
const VERIFIED = "Source [1] — verified against the document";
const NOT_FOUND = "Source [2] — NOT FOUND in the document cited. This quote could not be verified.";

// One Anthropic stream of `deltas`, each after `delayMs`.
function anthropicStream(deltas, delayMs) {
  return {
    event_delay_ms: delayMs,
    sse: [
      { type: "message_start", message: { usage: { input_tokens: 9 } } },
      { type: "content_block_start", index: 0, content_block: { type: "text", text: "" } },
      ...deltas.map((text) => ({ type: "content_block_delta", index: 0, delta: { type: "text_delta", text } })),
      { type: "content_block_stop", index: 0 },
      { type: "message_delta", delta: { stop_reason: "end_turn" } },
      { type: "message_stop" },
    ],
  };
}

// Runs `sql` on the application's read-model database, as a second writer.
function readModelSql(dataHome, sql) {
  const database = join(dataHome, "app.pellarion.desktop", "pellarion.sqlite3");
  return new Promise((done, fail) => {
    const child = spawn(
      "python3",
      ["-c", "import sqlite3,sys; c=sqlite3.connect(sys.argv[1], timeout=10); c.execute(sys.argv[2]); c.commit()", database, sql],
      { stdio: ["ignore", "inherit", "inherit"] },
    );
    child.once("exit", (code) => (code === 0 ? done() : fail(new Error(`sqlite exited with ${code}`))));
  });
}

describe("chat through the real window", () => {
  let app;
  let fake;
  let folder;
  let holds;
  let matterId;
  let memoId;

  const { find, click, gone, call } = pageOf(() => app);
  const chatUrl = () => `pellarion://app/matters/${matterId}/chat`;
  const composer = By.css("textarea");
  const chip = (label) => By.css(`button.pn-citation-chip[aria-label="${label}"]`);
  const assistantBubbles = By.css("[data-testid='chat-message'][data-role='assistant']");

  before(async () => {
    fake = await startFakeProvider();
    folder = await mkdtemp(join(tmpdir(), "pellarion-chat-"));
    await copyFile(join(FIXTURES, "memo.pdf"), join(folder, "Memo.pdf"));
    holds = await mkdtemp(join(tmpdir(), "pellarion-chat-hold-"));
    app = await launch(PRODUCT, {
      env: {
        ...modelRouting("anthropic", `${fake.url}/v1`, "claude-test"),
        // The first read of the thread waits in the program until this file,
        // which it makes, is removed.
        PELLARION_TEST_HOLD_COMMAND: `get_chat_thread:${join(holds, "thread-read")}`,
      },
    });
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
    if (holds) await rm(holds, { recursive: true, force: true });
  });

  test("the tab shows loading, then the empty thread, and a thread it cannot read", async () => {
    await app.driver.get(`pellarion://app/matters/${matterId}`);
    await find(withText("h1", "Harbour lease"));
    // The program holds the tab's read of the thread, so the tab shows its
    // wait for as long as the read is pending, however slow the machine.
    const held = join(holds, "thread-read");
    await click(By.xpath("//a[normalize-space()='Chat']"));
    await app.driver.wait(() => existsSync(held), WAIT_MS, "the thread's read was not held");
    await find(withText("p", "Loading thread…"));
    await unlink(held);
    await find(withText("p", "No messages yet. Ask a question to start the thread."));
    await find(withText("button", "1 of 1 documents in scope"));

    // A row the thread reader cannot decode fails the whole read.
    await readModelSql(
      app.dataHome,
      `INSERT INTO chat_messages VALUES ('00000000-0000-4000-8000-00000000000b', '${matterId}', '"robot"', 'x', '"completed"', NULL, NULL, NULL, '[]', '2026-01-01T00:00:00+00:00', 999)`,
    );
    await app.driver.get(chatUrl());
    const alert = await find(By.css("[role='alert']"));
    assert.match(await alert.getText(), /^Could not load this thread: .+/);
    await readModelSql(app.dataHome, "DELETE FROM chat_messages WHERE seq = 999");
    await app.driver.get(chatUrl());
    await find(withText("p", "No messages yet. Ask a question to start the thread."));
  });

  test("a question is answered in a stream, then its quotes are checked", async () => {
    const id = memoId;
    await fake.script("POST /v1/messages", [
      anthropicStream(
        [
          "The landlord ",
          "must give ",
          "written notice [1]. ",
          "The tenant may not withhold rent [2].\n\n<<<CITA",
          `TIONS>>>\n1\t${id}\t${FOUND_QUOTE}\n`,
          `2\t${id}\t${INVENTED_QUOTE}\n<<<END CITATIONS>>>`,
        ],
        250,
      ),
    ]);
    const box = await find(composer);
    await box.sendKeys(QUESTION, Key.ENTER);
    await find(By.css("[role='status'][aria-label='Waiting for a reply']"));
    assert.equal(await box.isEnabled(), false);

    // The answer grows as tokens arrive; no chip shows while it does.
    const seen = new Set();
    await app.driver.wait(
      async () => {
        const bubbles = await app.driver.findElements(assistantBubbles);
        if (bubbles.length > 0) {
          const text = await bubbles[0].getText().catch(() => "");
          if (text) seen.add(text);
          assert.equal((await app.driver.findElements(By.css("button.pn-citation-chip"))).length, 0);
        }
        return seen.has("The landlord must give written notice [1].");
      },
      WAIT_MS,
      "the answer did not stream in",
    );
    assert.ok(seen.size >= 2, `only ${[...seen].join(" | ")}`);
    for (const text of seen) assert.ok(!text.includes("CITATIONS"), text);

    await find(chip(VERIFIED));
    await find(chip(NOT_FOUND));
    await gone(By.css("[role='status'][aria-label='Waiting for a reply']"));
    await app.driver.wait(() => box.isEnabled(), WAIT_MS, "the composer stayed disabled");
    const answer = await find(assistantBubbles);
    assert.match(await answer.getText(), /^The landlord must give written notice \[1\]\. The tenant may not withhold rent \[2\]\./);

    // The model read the memo, since it is in scope.
    const [request] = await fake.requests();
    assert.ok(request.body.includes(`<<<DOCUMENT id=${id}`), "the memo was not sent");

    await click(chip(VERIFIED));
    await app.driver.wait(
      async () => (await app.driver.getCurrentUrl()).includes(`/matters/${matterId}/documents/${id}`),
      WAIT_MS,
      "the chip did not open the viewer",
    );
    const url = new URL(await app.driver.getCurrentUrl());
    assert.equal(url.searchParams.get("quote"), FOUND_QUOTE);
  });

  test("after a restart the thread is there with its verdicts", async () => {
    const home = app.home;
    await app.close({ keepData: true });
    app = await launch(PRODUCT, { home, env: modelRouting("anthropic", `${fake.url}/v1`, "claude-test") });
    await app.driver.get(chatUrl());
    await find(By.xpath(`//*[@data-role='user'][normalize-space()=${JSON.stringify(QUESTION)}]`));
    await find(chip(VERIFIED));
    await find(chip(NOT_FOUND));
  });

  test("a reply the provider refuses stops with what to do, and its toast carries the provider's text", async () => {
    const refusal = "Your credit balance is too low to access the API.";
    await fake.script("POST /v1/messages", [
      { status: 400, json: { type: "error", error: { type: "invalid_request_error", message: refusal } } },
    ]);
    await app.driver.get(chatUrl());
    const box = await find(composer);
    await app.driver.wait(() => box.isEnabled(), WAIT_MS, "the composer stayed disabled");
    await box.sendKeys("Is the deposit refundable?", Key.ENTER);
    const failure = await find(By.css("[data-testid=chat-failure]"));
    assert.match(await failure.getText(), /^This answer stopped before it was finished\./);
    const details = await failure.findElement(By.css("details"));
    const error = (await details.getAttribute("textContent")).replace(/^Details/, "");
    assert.ok(error.endsWith(refusal), error);

    // The toast is the native text as it came, not the advice of the turn.
    const toast = await find(By.css("[data-sonner-toast][data-type=error]"));
    assert.equal(await toast.getText(), error);
  });
});
