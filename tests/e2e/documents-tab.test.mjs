// The Documents tab through the real window: a matter's folder, attaching one
// file and then the rest, the background extraction each attach starts, and
// detaching. The folder is trusted through the bridge, since the native
// folder dialog cannot be driven.

import assert from "node:assert/strict";
import { copyFile, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { By } from "selenium-webdriver";

import { PRODUCT, launch } from "./lib/app.mjs";
import { WAIT_MS, pageOf, withText } from "./lib/page.mjs";

const FIXTURES = join(dirname(fileURLToPath(import.meta.url)), "..", "fixtures", "documents");
const fileRowControl = (name, control) =>
  By.xpath(`//li[@data-testid='file-row'][.//span[normalize-space()='${name}']]//${control}`);

describe("the documents tab through the real window", () => {
  let app;
  let folder;
  let matterId;

  const { find, click, gone, call } = pageOf(() => app);
  const openTab = () => app.driver.get(`pellarion://app/matters/${matterId}/documents`);
  // The queue runs unawaited in the page; its work shows in the record.
  const extractedOutcomes = () =>
    app.driver.wait(
      async () => {
        const documents = await call("list_documents", { matterId });
        return documents.every((d) => d.extraction) && documents.map((d) => [d.sourcePath, d.extraction.outcome.type]);
      },
      WAIT_MS,
      "the extraction queue did not finish",
    );

  before(async () => {
    folder = await mkdtemp(join(tmpdir(), "pellarion-documents-tab-"));
    await copyFile(join(FIXTURES, "memo.pdf"), join(folder, "Memo.pdf"));
    await copyFile(join(FIXTURES, "lists.docx"), join(folder, "Lists.docx"));
    await writeFile(join(folder, "cap table.xlsx"), "PK");
    app = await launch(PRODUCT);
    matterId = await call("create_matter", {
      new: { title: "Harbour lease", client: "Harbour Ltd", governingLaw: "IN", jurisdictions: ["IN"] },
    });
    // The first screen moves on to the roster once it sees a matter, which
    // would cancel a load begun before that move: go to the roster first.
    await app.driver.get("pellarion://app/matters");
    await find(By.css("[data-testid=matter-row]"));
  });
  after(async () => {
    await app?.close();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  test("without a folder the tab asks for one; once trusted it lists the folder", async () => {
    await openTab();
    await find(withText("h3", "No folder chosen yet"));
    await find(withText("button", "Choose folder"));

    assert.equal(await call("trust_matter_directory", { matterId, path: folder }), null);
    await openTab();
    await find(withText("span", folder));
    await find(withText("button", "Attach all (2)"));
    const spreadsheet = await find(fileRowControl("cap table.xlsx", "button"));
    assert.equal(await spreadsheet.isEnabled(), false);
    assert.equal(
      await (await find(fileRowControl("cap table.xlsx", "span[button]"))).getAttribute("title"),
      "Only PDF and DOCX files can be attached",
    );
  });

  test("attach one file, then the rest; each attach extracts in the background", async () => {
    await click(fileRowControl("Memo.pdf", "button[normalize-space()='Attach']"));
    await find(fileRowControl("Memo.pdf", "span[normalize-space()='Attached']"));
    await find(By.xpath("//li[@data-testid='document-row']//a[contains(., 'Memo.pdf')]"));
    assert.deepEqual(await extractedOutcomes(), [["Memo.pdf", "text"]]);

    await click(withText("button", "Attach all (1)"));
    await find(fileRowControl("Lists.docx", "span[normalize-space()='Attached']"));
    await gone(By.xpath("//button[starts-with(normalize-space(), 'Attach all')]"));
    assert.deepEqual(await extractedOutcomes(), [
      ["Memo.pdf", "text"],
      ["Lists.docx", "text"],
    ]);
  });

  test("detach asks first and gives the file back its Attach button", async () => {
    await click(By.css("button[aria-label='Detach Memo.pdf']"));
    await find(withText("h2", "Detach this document?"));
    await click(By.xpath("//*[@role='dialog']//button[normalize-space()='Detach']"));
    await gone(By.css("[role=dialog]"));
    await find(fileRowControl("Memo.pdf", "button[normalize-space()='Attach']"));
    assert.deepEqual(
      (await call("list_documents", { matterId })).map((d) => d.sourcePath),
      ["Lists.docx"],
    );
  });
});
