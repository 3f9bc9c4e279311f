// The front end's fit and finish in the real window: an accessibility scan of
// every built screen and dialog in both themes, the keyboard in a dialog
// (focus in, Tab kept inside, Escape, focus back), Enter submitting the matter
// form, the roster at the smallest window, a new screen opening at its top,
// and a native message whose marked name shows without its backquotes.

import assert from "node:assert/strict";
import { copyFile, mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { By, Key } from "selenium-webdriver";

import { scanAccessibility } from "./lib/accessibility.mjs";
import { PRODUCT, launch } from "./lib/app.mjs";
import { WAIT_MS, pageOf, withText } from "./lib/page.mjs";

const FIXTURES = join(dirname(fileURLToPath(import.meta.url)), "..", "fixtures", "documents");
const SMALLEST = { width: 768, height: 600 };

const details = (title, client) => ({ title, client, governingLaw: "GB-EW", jurisdictions: ["GB-EW"] });

describe("fit and finish in the real window", () => {
  let app;
  let folder;
  let shots;
  const { find, click, gone, call } = pageOf(() => app);
  const open = (path) => app.driver.get(`pellarion://app${path}`);
  const active = () => app.driver.switchTo().activeElement();
  const press = async (...keys) => (await active()).sendKeys(...keys);
  const activeIs = async (element) => assert.equal(await (await active()).getId(), await element.getId());
  const inDialog = () => app.driver.executeScript("return document.activeElement.closest('dialog[open]') !== null");

  before(async () => {
    folder = await mkdtemp(join(tmpdir(), "pellarion-interface-"));
    shots = process.env.PELLARION_E2E_SHOTS ?? join(folder, "shots");
    await mkdir(shots, { recursive: true });
    await copyFile(join(FIXTURES, "memo.pdf"), join(folder, "Memo.pdf"));
    await writeFile(join(folder, "notes.txt"), "call the client");
    app = await launch(PRODUCT);
  });
  after(async () => {
    await app?.close();
    if (folder && !process.env.PELLARION_E2E_SHOTS) await rm(folder, { recursive: true, force: true });
  });

  test("the first screens and the New matter dialog pass the scan in both themes", async () => {
    await open("/");
    await find(By.css("main h1"));
    await scanAccessibility(app, "onboarding");

    await open("/matters");
    await find(withText("h1", "No matters yet."));
    await scanAccessibility(app, "empty roster");

    await click(withText("button", "New matter"));
    await click(withText("button", "Create matter"));
    await find(withText("p", "Title is required."));
    await scanAccessibility(app, "New matter dialog with its errors");
    // Opened from the centred empty state, the dialog keeps its own alignment.
    const align = await app.driver.executeScript(
      "return getComputedStyle(document.querySelector('dialog[open] h2')).textAlign",
    );
    assert.match(align, /^(start|left)$/);
    await press(Key.ESCAPE);
    await gone(By.css("[role=dialog]"));
  });

  test("the dialog holds the keyboard: focus in, Tab cycles, Ctrl+K and Escape, focus back", async () => {
    const opener = await find(withText("button", "New matter"));
    await opener.click();
    const title = await find(By.id("field-matter-title"));
    await activeIs(title);

    // The dialog's stops: title, client, governing law, 22 checkboxes, Cancel, Create matter.
    const stops = await app.driver.executeScript(
      "return document.querySelectorAll('dialog[open] :is(input, select, button)').length",
    );
    for (let step = 1; step < stops; step++) {
      await press(Key.TAB);
      assert.equal(await inDialog(), true, `Tab ${step} left the dialog`);
    }
    await activeIs(await find(withText("button", "Create matter")));
    await press(Key.TAB);
    await activeIs(title);
    await press(Key.SHIFT, Key.TAB);
    await activeIs(await find(withText("button", "Create matter")));

    await title.sendKeys("Kept while the palette stays shut");
    await press(Key.CONTROL, "k");
    assert.equal((await app.driver.findElements(By.css("[data-command-palette]"))).length, 0);
    assert.equal(await title.getAttribute("value"), "Kept while the palette stays shut");

    await press(Key.ESCAPE);
    await gone(By.css("[role=dialog]"));
    await activeIs(opener);
  });

  test("Enter in the matter form creates the matter", async () => {
    await click(withText("button", "New matter"));
    await (await find(By.id("field-matter-title"))).sendKeys("Harbour lease");
    await (await find(By.id("field-client"))).sendKeys("Harbour Ltd", Key.ENTER);
    await gone(By.css("[role=dialog]"));
    const row = await find(By.css("[data-testid=matter-row]"));
    assert.match(await row.getText(), /Harbour lease/);
    assert.deepEqual(
      (await call("list_matters")).map(({ matter }) => [matter.title, matter.client]),
      [["Harbour lease", "Harbour Ltd"]],
    );
  });

  test("every matter screen, its menu and its dialogs pass the scan in both themes", async () => {
    const [{ matter: harbour }] = await call("list_matters");
    const closed = await call("create_matter", { new: details("Meridian share purchase", "Meridian Holdings") });
    await call("close_matter", { matterId: closed });
    assert.equal(await call("trust_matter_directory", { matterId: harbour.id, path: folder }), null);

    await open("/matters");
    await find(withText("span", "Closed"));
    await scanAccessibility(app, "roster");
    await click(By.css("button[aria-label='Actions for Harbour lease']"));
    await find(By.css("[role=menu]"));
    await scanAccessibility(app, "roster row menu");
    await click(withText("button", "Delete matter…"));
    await find(withText("h2", "Delete this matter?"));
    await scanAccessibility(app, "delete dialog");
    await click(By.xpath("//*[@role='dialog']//button[normalize-space()='Cancel']"));
    await gone(By.css("[role=dialog]"));

    await open("/");
    await find(withText("h1", "Matters"));
    await app.driver.executeScript("document.querySelector('header button').click()");
    await find(By.css("[data-command-palette] input"));
    await scanAccessibility(app, "command palette");
    await press(Key.ESCAPE);
    await gone(By.css("[data-command-palette]"));

    const draft = await call("create_draft", { matterId: harbour.id, title: "Board minutes" });
    await call("add_section", { draftId: draft.id, title: "Recitals", brief: "Who met and why." });
    for (const [path, mark, label] of [
      [`/matters/${harbour.id}`, withText("h1", "Harbour lease"), "matter overview"],
      [`/matters/${harbour.id}/documents`, withText("h3", "Files in folder"), "documents tab"],
      [`/matters/${closed}/documents`, withText("h3", "No folder chosen yet"), "documents tab without a folder"],
      [`/matters/${harbour.id}/settings`, withText("button", "Save changes"), "matter settings"],
      [`/matters/${closed}/drafts`, withText("h2", "Drafts"), "drafts tab, empty"],
      [`/matters/${harbour.id}/drafts`, withText("h2", "Drafts"), "drafts tab"],
      [`/matters/${harbour.id}/drafts/${draft.id}`, withText("h2", "Board minutes"), "draft editor"],
      ["/settings/model-access", withText("h2", "Model access"), "model access settings"],
      ["/settings/privacy", withText("h2", "Privacy & data"), "privacy settings"],
      ["/settings/status", withText("h2", "Status"), "status settings"],
      ["/settings/activity", withText("h2", "Activity"), "activity settings"],
    ]) {
      await open(path);
      await find(mark);
      await scanAccessibility(app, label);
    }

    await open(`/matters/${harbour.id}/drafts`);
    await click(withText("button", "New draft"));
    await find(withText("h2", "New draft"));
    await scanAccessibility(app, "New draft dialog");
    await press(Key.ESCAPE);
    await gone(By.css("[role=dialog]"));
  });

  test("at 768 × 600 every column and each row's actions are in view and work", async () => {
    for (let n = 1; n <= 12; n++) {
      await call("create_matter", {
        new: details(`Acquisition of Northwind Logistics, tranche ${n}`, "Northwind Logistics Holdings Ltd"),
      });
    }
    await app.driver.manage().window().setRect(SMALLEST);
    const size = await app.driver.executeScript("return [innerWidth, innerHeight]");
    assert.deepEqual(size, [SMALLEST.width, SMALLEST.height], "the window did not take the smallest size");
    await open("/matters");
    await find(withText("h1", "Matters"));

    const layout = await app.driver.executeScript(`
      const main = document.querySelector("main");
      const table = document.querySelector("table");
      const badge = document.querySelector("[title^='Pellarion is in beta']");
      const overflow = main.scrollWidth - main.clientWidth;
      main.scrollTop = main.scrollHeight;
      const clearOfBadge = badge.getBoundingClientRect().top - table.getBoundingClientRect().bottom;
      main.scrollTop = 0;
      return { overflow, tableRight: table.getBoundingClientRect().right, clearOfBadge };`);
    assert.equal(layout.overflow, 0, "the roster scrolls sideways");
    assert.ok(layout.tableRight <= SMALLEST.width, `the table ends at ${layout.tableRight}px`);
    assert.ok(layout.clearOfBadge >= 0, "scrolled to its end, the roster is still under the beta badge");

    // The last row, scrolled into view: its menu button is on show and
    // nothing covers it, and its menu opens inside the window.
    const buttons = await app.driver.findElements(By.css("button[aria-haspopup=menu]"));
    const last = buttons[buttons.length - 1];
    await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'end' })", last);
    const reachable = await app.driver.executeScript(
      `const box = arguments[0].getBoundingClientRect();
       const x = box.left + box.width / 2, y = box.top + box.height / 2;
       return x < innerWidth && y < innerHeight && arguments[0].contains(document.elementFromPoint(x, y));`,
      last,
    );
    assert.equal(reachable, true, "the last row's actions are covered or outside the window");

    const shot = Buffer.from(await app.driver.takeScreenshot(), "base64");
    await writeFile(join(shots, "roster-768x600.png"), shot);
    // A PNG's header holds its width and height at bytes 16 and 20.
    assert.deepEqual([shot.readUInt32BE(16), shot.readUInt32BE(20)], [SMALLEST.width, SMALLEST.height]);

    await last.click();
    const items = await app.driver.findElements(By.css("[role=menu] [role=menuitem]"));
    assert.equal(items.length, 2);
    for (const item of items) {
      const inside = await app.driver.executeScript(
        `const box = arguments[0].getBoundingClientRect();
         return box.top >= 0 && box.left >= 0 && box.bottom <= innerHeight && box.right <= innerWidth;`,
        item,
      );
      assert.equal(inside, true, `${await item.getText()} is outside the window`);
    }
    await writeFile(join(shots, "roster-menu-768x600.png"), Buffer.from(await app.driver.takeScreenshot(), "base64"));

    // The keyboard reaches the same actions: the focus is on the first item.
    await press(Key.ARROW_DOWN);
    await activeIs(items[1]);
    await press(Key.ENTER);
    await find(withText("h2", "Delete this matter?"));
    await click(By.xpath("//*[@role='dialog']//button[normalize-space()='Cancel']"));
    await gone(By.css("[role=dialog]"));
    await activeIs(last);
  });

  test("a new screen opens at its top, not where the last one was left", async () => {
    const mainScroll = () => app.driver.executeScript("return document.querySelector('main').scrollTop");
    const scrollToEnd = () =>
      app.driver.executeScript(`
        const main = document.querySelector("main");
        main.scrollTop = main.scrollHeight;
        return main.scrollTop;`);
    // Within one page load, so both screens are already loaded and their
    // data cached: the next screen shows at once, with the old offset unless
    // the frame resets it.
    await open("/matters");
    await click(By.xpath("(//tr[@data-testid='matter-row'])[1]//a"));
    await find(By.xpath("//nav[@aria-label='Matter sections']"));
    // Every tab of the matter is in view at this size, the last one too.
    const tabs = await app.driver.executeScript(`
      const nav = document.querySelector("nav[aria-label='Matter sections']");
      return [nav.scrollWidth - nav.clientWidth, nav.lastElementChild.getBoundingClientRect().right];`);
    assert.equal(tabs[0], 0, "the matter's tabs scroll sideways");
    assert.ok(tabs[1] <= SMALLEST.width, `the last tab ends at ${tabs[1]}px`);
    await click(By.xpath("//nav[@aria-label='Matter sections']//a[contains(., 'Settings')]"));
    await find(withText("button", "Save changes"));
    assert.ok((await scrollToEnd()) > 0, "the settings tab is too short to scroll");
    await click(By.xpath("//nav[@aria-label='Primary']//a[normalize-space()='Matters']"));
    await find(withText("h1", "Matters"));
    assert.equal(await mainScroll(), 0);

    assert.ok((await scrollToEnd()) > 0, "the roster is too short to scroll");
    await app.driver.navigate().back();
    await find(withText("button", "Save changes"));
    assert.equal(await mainScroll(), 0);

    // The settings keep a scrolling area of their own across their sections.
    const sectionScroll = (to) =>
      app.driver.executeScript(
        `const area = document.querySelector("[data-testid=settings-section]");
         if (arguments[0]) area.scrollTop = area.scrollHeight;
         return area.scrollTop;`,
        to,
      );
    await click(By.xpath("//nav[@aria-label='Primary']//a[normalize-space()='Settings']"));
    await find(withText("h2", "Model access"));
    assert.ok((await sectionScroll(true)) > 0, "model access is too short to scroll");
    await click(By.xpath("//main//nav//a[normalize-space()='Privacy & data']"));
    await find(withText("h2", "Privacy & data"));
    assert.equal(await sectionScroll(false), 0);
  });

  test("a native message shows its marked name in the record face, without backquotes", async () => {
    const [{ matter: harbour }] = (await call("list_matters")).filter(({ matter }) => matter.title === "Harbour lease");
    await open(`/matters/${harbour.id}/documents`);
    await find(withText("h3", "Files in folder"));
    await rm(join(folder, "Memo.pdf"));
    await click(By.xpath("//li[@data-testid='file-row'][.//span[normalize-space()='Memo.pdf']]//button"));
    const toast = await find(By.css("[data-sonner-toast]"));
    await app.driver.wait(async () => (await toast.getText()).includes("was not found"), WAIT_MS);
    assert.equal(await toast.getText(), "Memo.pdf was not found in the trusted folder");
    assert.equal(await (await toast.findElement(By.css("code"))).getText(), "Memo.pdf");
  });
});
