// Playbooks through the real window: none yet, the editor's refusals, a
// playbook of two columns written in the editor, a comparison started from it
// in the Tables tab, that table's columns kept as a second playbook, and a
// rename and a delete on the Playbooks page.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { By } from "selenium-webdriver";

import { PRODUCT, launch } from "./lib/app.mjs";
import { pageOf, withText } from "./lib/page.mjs";

const item = (name) => By.xpath(`//li[@data-testid='playbook-item'][.//span[normalize-space()='${name}']]`);
const inItem = (name, control) =>
  By.xpath(`//li[@data-testid='playbook-item'][.//span[normalize-space()='${name}']]//${control}`);

describe("playbooks through the real window", () => {
  let app;
  let matterId;

  const { find, click, gone, call } = pageOf(() => app);
  const type = async (locator, text) => (await find(locator)).sendKeys(text);
  const clear = async (locator) => {
    const field = await find(locator);
    await field.clear();
    return field;
  };

  before(async () => {
    app = await launch(PRODUCT);
    matterId = await call("create_matter", {
      new: { title: "Harbour leases", client: "Harbour Ltd", governingLaw: "IN", jurisdictions: ["IN"] },
    });
  });
  after(async () => {
    await app?.close();
  });

  test("no playbooks yet; the editor refuses what is missing", async () => {
    await app.driver.get("pellarion://app/workflows");
    await find(withText("p", "No playbooks yet."));
    await click(By.xpath("(//button[normalize-space()='New playbook'])[1]"));
    await find(withText("h2", "New playbook"));
    await click(withText("button", "Create playbook"));
    await find(withText("p", "Name is required."));
    await find(withText("p", "Say what this playbook does."));
    await click(withText("button", "Cancel"));
    await gone(By.css("[role=dialog]"));
  });

  test("a playbook of two columns starts a comparison in a matter", async () => {
    await click(By.xpath("(//button[normalize-space()='New playbook'])[1]"));
    await type(By.css("input[placeholder='e.g. Share purchase — first pass']"), "Lease review");
    await type(By.css("textarea"), "First pass over a lease");
    await type(By.css("input[aria-label='Columns (optional) 1']"), "Rent");
    const prompts = "input[placeholder='e.g. Which law governs this agreement? Quote the clause.']";
    await type(By.css(prompts), "What is the rent?");
    await click(withText("button", "Add another column"));
    await type(By.css("input[aria-label='Columns (optional) 2']"), "Term");
    const second = (await app.driver.findElements(By.css(prompts)))[1];
    await second.sendKeys("How long is the term?");
    await click(withText("button", "Create playbook"));
    await gone(By.css("[role=dialog]"));
    await find(inItem("Lease review", "span[normalize-space()='2 columns']"));

    await app.driver.get(`pellarion://app/matters/${matterId}/tables`);
    await click(withText("button", "New comparison"));
    await find(withText("h3", "Start from a playbook"));
    await click(By.xpath("//button[@aria-label='Start Lease review']"));
    await find(withText("h2", "Lease review"));
    await gone(By.css("[role=dialog]"));
    const tableId = (await app.driver.getCurrentUrl()).split("/").pop();
    const grid = await call("get_grid", { tableId });
    assert.deepEqual(
      grid.table.columns.map((c) => [c.name, c.prompt]),
      [
        ["Rent", "What is the rent?"],
        ["Term", "How long is the term?"],
      ],
    );

    // The table's columns kept as a playbook of their own.
    await click(withText("button", "Save as playbook"));
    await find(withText("h2", "Keep these columns"));
    await clear(By.xpath("//label[starts-with(normalize-space(), 'Name')]/following::input[1]"));
    await type(By.xpath("//label[starts-with(normalize-space(), 'Name')]/following::input[1]"), "Lease copy");
    await type(By.css("textarea"), "The same two questions");
    await click(withText("button", "Save playbook"));
    await gone(By.css("[role=dialog]"));
    await find(withText("button", "Saved"));
  });

  test("renaming and deleting on the Playbooks page", async () => {
    await app.driver.get("pellarion://app/workflows");
    await find(item("Lease copy"));
    await click(inItem("Lease review", "button[normalize-space()='Edit']"));
    await find(withText("h2", "Edit playbook"));
    const name = await clear(By.css("input[placeholder='e.g. Share purchase — first pass']"));
    await name.sendKeys("Lease review, renamed");
    await click(withText("button", "Save changes"));
    await gone(By.css("[role=dialog]"));
    await find(item("Lease review, renamed"));

    await click(inItem("Lease copy", "button[normalize-space()='Delete']"));
    await find(withText("p", "This deletes “Lease copy”. This cannot be undone."));
    await click(withText("button", "Delete playbook"));
    await gone(item("Lease copy"));
    const left = await call("list_workflows", {});
    assert.deepEqual(
      left.map((w) => [w.name, w.columns.length]),
      [["Lease review, renamed", 2]],
    );
  });
});
