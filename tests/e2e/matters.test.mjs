// Matters end to end, through the real window: the roster and its New matter
// form, the workspace's settings tab, a trusted folder, a restart on the same
// data folder (everything rebuilt from the event log) and deletion.

import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { By } from "selenium-webdriver";

import { PRODUCT, invoke, launch } from "./lib/app.mjs";
import { literal, pageOf, withText } from "./lib/page.mjs";

const containing = (text) => By.xpath(`//*[contains(normalize-space(text()), ${literal(text)})]`);

describe("matters through the real window", () => {
  let app;
  let folder;
  let matterId;

  const { find, click, gone, call } = pageOf(() => app);
  const typeInto = async (id, text) => {
    const input = await find(By.id(id));
    await input.clear();
    await input.sendKeys(text);
  };
  const openRoster = () => app.driver.get("pellarion://app/matters");

  before(async () => {
    folder = await mkdtemp(join(tmpdir(), "pellarion-matter-folder-"));
    await writeFile(join(folder, "Share purchase agreement.pdf"), "%PDF-1.7\n");
    await writeFile(join(folder, "Disclosure letter.docx"), "PK");
    await writeFile(join(folder, "notes.txt"), "call the client");
    await mkdir(join(folder, "old drafts"));
    await writeFile(join(folder, "old drafts", "v1.pdf"), "%PDF-1.7\n");
    app = await launch(PRODUCT);
  });
  after(async () => {
    await app?.close();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  test("create a matter with its form: validation first, then it is listed with its number", async () => {
    await openRoster();
    await find(withText("h1", "No matters yet."));
    await click(withText("button", "New matter"));
    await click(withText("button", "Create matter"));
    await find(withText("p", "Title is required."));
    await find(withText("p", "Client is required."));

    await typeInto("field-matter-title", "  Project Meridian — SPA ");
    await typeInto("field-client", "Meridian Holdings");
    await (await find(By.id("select-governing-law"))).sendKeys("Singapore");
    await click(withText("button", "Create matter"));
    await find(withText("p", "Governing law must be one of the selected jurisdictions."));
    await click(By.xpath("//label[normalize-space()='Singapore']/input"));
    await click(withText("button", "Create matter"));
    await gone(By.css("[role=dialog]"));

    const row = await find(By.css("[data-testid=matter-row]"));
    const year = new Date().getUTCFullYear();
    assert.match(await row.getText(), new RegExp(`Project Meridian — SPA\\s*MAT-${year}-001`));
    assert.match(await row.getText(), /Meridian Holdings/);
    assert.match(await row.getText(), /Singapore/);

    const [summary] = await call("list_matters");
    matterId = summary.matter.id;
    assert.deepEqual(summary.matter.jurisdictions, ["IN", "SG"]);
    assert.equal(summary.matter.title, "Project Meridian — SPA");
  });

  test("edit it from its settings tab", async () => {
    await click(By.css("[data-testid=matter-row] a"));
    await find(withText("h1", "Project Meridian — SPA"));
    await click(By.xpath("//nav[@aria-label='Matter sections']//a[contains(., 'Settings')]"));
    await typeInto("field-matter-title", "Project Meridian — Share Purchase");
    await click(withText("button", "Save changes"));
    await find(withText("span", "Saved."));
    await find(withText("h1", "Project Meridian — Share Purchase"));
  });

  test("close it and reopen it", async () => {
    await click(withText("button", "Close matter"));
    await find(withText("p", "Reopen this matter"));
    assert.equal((await call("get_matter", { matterId })).matter.status, "closed");
    await click(withText("button", "Reopen matter"));
    await find(withText("p", "Close this matter"));
    assert.equal((await call("get_matter", { matterId })).matter.status, "active");
  });

  test("trust a folder and list its files", async () => {
    const refused = await invoke(app, "trust_matter_directory", {
      matterId,
      path: join(folder, "notes.txt"),
    });
    assert.deepEqual(refused, {
      ok: false,
      error: "the trusted folder could not be opened: Not a directory",
      type: "string",
    });

    assert.equal(await call("trust_matter_directory", { matterId, path: folder }), null);
    const files = await call("list_matter_files", { matterId });
    assert.deepEqual(
      files
        .map(({ name, kind, sizeBytes }) => ({ name, kind, sizeBytes }))
        .sort((a, b) => a.name.localeCompare(b.name)),
      [
        { name: "Disclosure letter.docx", kind: "docx", sizeBytes: 2 },
        { name: "notes.txt", kind: "other", sizeBytes: 15 },
        { name: "Share purchase agreement.pdf", kind: "pdf", sizeBytes: 9 },
      ],
    );
    assert.equal((await call("get_matter", { matterId })).matter.trustedRoot, folder);

    // The overview moves on from choosing a folder to attaching documents.
    await click(By.xpath("//nav[@aria-label='Matter sections']//a[normalize-space()='Overview']"));
    await find(withText("p", "Attach the documents you will work from"));
  });

  test("after a restart everything is still there, rebuilt from the event log", async () => {
    const before = await call("list_matters");
    const { home } = app;
    await app.close({ keepData: true });
    app = await launch(PRODUCT, { home, settle: false });

    // The launch itself lands on the roster: the first screen's reads are
    // answered from the rebuilt log, the matter is there, so "/" moves on.
    const first = await find(By.css("[data-testid=matter-row]"));
    assert.match(await first.getText(), /Project Meridian — Share Purchase/);
    assert.equal(new URL(await app.driver.getCurrentUrl()).pathname, "/matters");

    assert.deepEqual(await call("list_matters"), before);
    await openRoster();
    const row = await find(By.css("[data-testid=matter-row]"));
    assert.match(await row.getText(), /Project Meridian — Share Purchase/);
    assert.equal((await call("list_matter_files", { matterId })).length, 3);
  });

  test("delete it from the roster", async () => {
    await click(By.css("button[aria-label='Actions for Project Meridian — Share Purchase']"));
    await click(withText("button", "Delete matter…"));
    await find(containing("will be removed from your matters"));
    await click(By.xpath("//*[@role='dialog']//button[normalize-space()='Delete matter']"));
    await find(withText("h1", "No matters yet."));
    assert.deepEqual(await call("list_matters"), []);
    const missing = await invoke(app, "get_matter", { matterId });
    assert.equal(missing.error, `matter not found: ${matterId}`);
  });
});
