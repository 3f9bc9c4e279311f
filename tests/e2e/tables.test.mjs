// Comparison tables through the real window: no tables, a table the native
// side does not know, a comparison of three questions over five documents
// made in the New comparison dialog and run against the fake model provider
// (every cell turning to "Generating…" while the calls are out, then to its
// answer), the citation check listing what was extracted, the roster and the
// overview counting as flagged what the check flags, and the grid
// exported to both formats and read back by readers we did not write (and
// refused over a pipe). The exports go through the bridge: the native save
// dialog cannot be driven.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFile, lstat, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { By, Key } from "selenium-webdriver";

import { PRODUCT, invoke, launch } from "./lib/app.mjs";
import { anthropicReply, modelRouting, startFakeProvider } from "./lib/fake-provider.mjs";
import { WAIT_MS, pageOf, withText } from "./lib/page.mjs";

const MEMO = join(dirname(fileURLToPath(import.meta.url)), "..", "fixtures", "documents", "memo.pdf");
const TITLES = ["Lease A", "Lease B", "Lease C", "Lease D", "Lease E"];
const QUESTIONS = [
  ["Rent", "What is the monthly rent?"],
  ["Term", "How long does the lease run?"],
  ["Break", "Is there a break clause?"],
];
const PYTHON = "/usr/bin/python3";
const READ_BACK = `
import csv, json, sys
import openpyxl
kind, path = sys.argv[1], sys.argv[2]
if kind == "xlsx":
    ws = openpyxl.load_workbook(path).active
    rows = [[c.value if c.value is not None else "" for c in row] for row in ws.iter_rows()]
else:
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = list(csv.reader(f))
print(json.dumps(rows))
`;

describe("comparison tables through the real window", () => {
  let app;
  let fake;
  let folder;
  let matterId;
  let tableId;
  const documentIds = {};

  const { find, click, gone, call } = pageOf(() => app);
  const open = (path) => app.driver.get(`pellarion://app/matters/${matterId}/${path}`);

  before(async () => {
    fake = await startFakeProvider();
    folder = await mkdtemp(join(tmpdir(), "pellarion-tables-"));
    for (const title of TITLES) await copyFile(MEMO, join(folder, `${title}.pdf`));
    app = await launch(PRODUCT, { env: modelRouting("anthropic", `${fake.url}/v1`, "claude-e2e") });
    matterId = await call("create_matter", {
      new: { title: "Harbour leases", client: "Harbour Ltd", governingLaw: "IN", jurisdictions: ["IN"] },
    });
    await call("trust_matter_directory", { matterId, path: folder });
    await call("attach_all_documents", { matterId });
    for (const document of await call("list_documents", { matterId })) {
      await call("extract_document", { documentId: document.id });
      documentIds[document.title.replace(/\.pdf$/, "")] = document.id;
    }
  });
  after(async () => {
    await app?.close();
    fake?.stop();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  test("no tables and nothing to check yet; a table the native side does not know", async () => {
    await open("tables");
    await find(withText("p", "No tables yet."));
    await find(withText("p", "Create one to start extracting cited fields across your documents."));
    await open("reviews");
    await find(By.xpath("//p[starts-with(normalize-space(), 'Nothing to check yet.')]"));
    await find(withText("p", "0 extracted fields · 0 flagged"));

    await open("tables/00000000-0000-4000-8000-000000000000");
    await find(withText("div", "Could not load table. table not found"));
  });

  test("a comparison of three questions over five documents, run with its cells filling in", async () => {
    await open("tables");
    await click(withText("button", "New comparison"));
    const dialog = await find(By.css("[role=dialog]"));
    await (
      await find(By.xpath("//label[starts-with(normalize-space(), 'What are you comparing?')]/following::input[1]"))
    ).sendKeys("Lease terms");
    for (const [index, [name, prompt]] of QUESTIONS.entries()) {
      if (index > 0) await click(withText("button", "Add another question"));
      await (await find(By.css(`input[aria-label='Questions ${index + 1}']`))).sendKeys(name);
      const prompts = await dialog.findElements(
        By.css("input[placeholder='The question, e.g. Which court decided this?']"),
      );
      await prompts[index].sendKeys(prompt);
    }
    await click(withText("button", "Save for later"));
    await find(withText("h2", "Lease terms"));
    tableId = (await app.driver.getCurrentUrl()).split("/").pop();
    const grid = await call("get_grid", { tableId });
    assert.deepEqual(
      grid.table.columns.map((c) => [c.name, c.prompt, c.format]),
      QUESTIONS.map(([name, prompt]) => [name, prompt, "text"]),
    );
    assert.deepEqual(grid.rowDocumentIds, []);

    // Each document's call answers after a while; one answer starts like a
    // formula, one leaves a question unanswered.
    const [rent, term, brk] = grid.table.columns.map((c) => c.id);
    for (const [index, title] of TITLES.entries()) {
      const rentValue = index === 0 ? "=HYPERLINK(1)" : `${index + 1}00 a month`;
      const lines = [`${rent}\t${rentValue}`, `${term}\t${index + 2} years`];
      if (index !== 4) lines.push(`${brk}\tYes, after ${index + 1} years`);
      await fake.script("POST /v1/messages", [anthropicReply(documentIds[title], lines.join("\n"), 1500)]);
    }

    await click(withText("button", "Run"));
    await find(withText("button", "Running…"));
    await find(By.css("[role=table] [role=status][aria-label='Generating…']"));
    const rowTitles = await app.driver.findElements(By.css("[data-testid=grid-row] [role=rowheader]"));
    assert.equal(rowTitles.length, 5);

    await find(withText("span", "6 years"));
    await find(withText("button", "Run"));
    await gone(By.css("[role=table] [role=status]"));
    await find(withText("span", "=HYPERLINK(1)"));
    await find(withText("span", "no value returned"));
    const stats = await fake.stats();
    assert.equal(stats.count, 5);
    assert.ok(stats.max_in_flight <= 4, `at most four calls at once, saw ${stats.max_in_flight}`);

    await open("tables");
    const card = await find(By.css("[data-testid=table-card]"));
    assert.match(await card.getText(), /^Lease terms\s*3 columns · Updated /);
  });

  test("a cell opens in full in a modal that takes focus and closes on Escape", async () => {
    await open(`tables/${tableId}`);
    const cell = await find(withText("span", "6 years"));
    await app.driver.actions().doubleClick(cell).perform();
    const dialog = await find(By.css("dialog[open][aria-label='Extracted value in full']"));
    await dialog.findElement(By.xpath(".//p[normalize-space()='Term']"));
    await dialog.findElement(By.xpath(".//h2[normalize-space()='Lease E.pdf']"));
    await dialog.findElement(By.xpath(".//span[normalize-space()='6 years']"));
    const focused = await app.driver.switchTo().activeElement();
    assert.equal(await focused.getAttribute("textContent"), "Close");
    assert.equal(await app.driver.executeScript("return document.activeElement.closest('dialog') !== null"), true);
    await focused.sendKeys(Key.ESCAPE);
    await gone(By.css("dialog"));
    await find(withText("span", "6 years"));
  });

  test("Create and run stays on Running… until the run is over; unusable answers fail their cells", async () => {
    for (const title of TITLES) {
      await fake.script("POST /v1/messages", [anthropicReply(documentIds[title], "Sorry, I found nothing.", 1500)]);
    }
    await open("tables");
    await click(withText("button", "New comparison"));
    await (await find(By.css("input[placeholder='e.g. Grounds for quashing']"))).sendKeys("Parties");
    await (await find(By.css("input[aria-label='Questions 1']"))).sendKeys("Landlord");
    await (
      await find(By.css("input[placeholder='The question, e.g. Which court decided this?']"))
    ).sendKeys("Who is the landlord?");
    await click(withText("button", "Create and run"));
    await find(By.xpath("//*[@role='dialog']//button[normalize-space()='Running…']"));
    await find(withText("h2", "Parties"));
    await gone(By.css("[role=dialog]"));
    await app.driver.wait(
      async () =>
        (await app.driver.findElements(By.xpath("//span[normalize-space()='no value returned']"))).length === 5,
      WAIT_MS,
      "every cell failed with the native text",
    );
  });

  test("the citation check lists every extracted value", async () => {
    await open("reviews");
    await find(withText("p", "14 extracted fields · 14 flagged"));
    await app.driver.wait(
      async () => (await app.driver.findElements(By.css("[data-testid=review-row]"))).length === 14,
      WAIT_MS,
      "fourteen review rows",
    );
    const first = await find(By.xpath("//div[@data-testid='review-row'][.//div[normalize-space()='6 years']]"));
    const cells = await first.findElements(By.css("[role=cell]"));
    const texts = await Promise.all(cells.map((cell) => cell.getAttribute("textContent")));
    assert.deepEqual(texts, ["Lease E.pdf", "Term", "6 years", "—No citation", "Flagged"]);
  });

  // The grid shows only where its own region gives the value column 12rem
  // beside the fixed columns: at 768 and 1024 px (the sidebar open at 1024)
  // the values show in cards, at 1280 in the grid. Either way each value and
  // its status are whole and in view, and nothing covers the value.
  test("the citation check shows each value whole at 768, 1024 and 1280 px", async () => {
    const win = app.driver.manage().window();
    const before = await win.getRect();
    const layoutNow = () =>
      app.driver.executeScript(`
        const grid = document.querySelector("[role=table][aria-label='Review grid']");
        const cards = document.querySelectorAll("[data-testid=review-card]");
        return grid ? "grid" : cards.length > 0 ? "cards" : "none";`);
    // For each row or card in view: the value's box, whether its text is cut,
    // and whether the status and the citation lie clear of it inside the region.
    const MEASURE = `
      const region = document.querySelector("main").getBoundingClientRect();
      const grid = document.querySelector("[role=table][aria-label='Review grid']");
      const items = grid
        ? [...grid.querySelectorAll("[data-testid=review-row]")].map((row) => {
            const [, , value, citation, status] = row.querySelectorAll("[role=cell]");
            return { value, citation, status };
          })
        : [...document.querySelectorAll("[data-testid=review-card]")].map((card) => ({
            value: card.children[1],
            citation: card.children[2],
            status: card.querySelector(".badge"),
          }));
      const inView = (box) => box.top >= region.top && box.bottom <= region.bottom;
      return items
        .map(({ value, citation, status }) => ({ value, citation, status, box: value.getBoundingClientRect() }))
        .filter(({ box }) => inView(box))
        .map(({ value, citation, status, box }) => {
          const c = citation.getBoundingClientRect(), s = status.getBoundingClientRect();
          const clear = (other) =>
            other.left >= box.right - 0.5 || other.top >= box.bottom - 0.5 || other.bottom <= box.top + 0.5;
          return {
            text: value.textContent,
            width: box.width,
            cut: value.scrollWidth > value.clientWidth,
            statusShown: s.left >= region.left && s.right <= region.right + 0.5,
            clearOfCitation: clear(c),
            clearOfStatus: clear(s),
          };
        });`;
    try {
      await open("reviews");
      await find(withText("p", "14 extracted fields · 14 flagged"));
      for (const [width, layout] of [
        [768, "cards"],
        [1024, "cards"],
        [1280, "grid"],
      ]) {
        await win.setRect({ width, height: 800 });
        assert.equal(await app.driver.executeScript("return innerWidth"), width);
        await app.driver.wait(async () => (await layoutNow()) === layout, WAIT_MS, `${layout} at ${width} px`);
        const shown = await app.driver.executeScript(MEASURE);
        assert.ok(shown.length >= 3, `${shown.length} values in view at ${width} px`);
        for (const item of shown) {
          const where = `${JSON.stringify(item)} at ${width} px`;
          if (layout === "grid") assert.ok(item.width >= 192, `a value column of ${item.width} px: ${where}`);
          assert.equal(item.cut, false, where);
          assert.ok(item.statusShown, where);
          assert.ok(item.clearOfCitation && item.clearOfStatus, where);
        }
      }
    } finally {
      await win.setRect({ width: before.width, height: before.height });
    }
  });

  test("the grid exported as Excel and CSV reads back as shown", async () => {
    const out = await mkdtemp(join(tmpdir(), "pellarion-tables-export-"));
    try {
      const expected = [
        ["Document", "Rent", "Term", "Break"],
        ...TITLES.map((title, index) => [
          `${title}.pdf`,
          index === 0 ? "=HYPERLINK(1)" : `${index + 1}00 a month`,
          `${index + 2} years`,
          index === 4 ? "[extraction failed]" : `Yes, after ${index + 1} years`,
        ]),
      ];
      const readBack = (kind, path) => JSON.parse(execFileSync(PYTHON, ["-c", READ_BACK, kind, path]).toString());
      for (const format of ["xlsx", "csv"]) {
        const path = join(out, `Lease terms.${format}`);
        assert.equal(await call("export_table", { tableId, format, path }), null);
        const rows = readBack(format, path);
        const sorted = [rows[0], ...rows.slice(1).sort((a, b) => a[0].localeCompare(b[0]))];
        const wanted = structuredClone(expected);
        if (format === "csv") wanted[1][1] = "'=HYPERLINK(1)";
        assert.deepEqual(sorted, wanted);
      }
      // A pipe where the file should go is refused, not renamed over.
      const pipe = join(out, "Lease terms pipe.csv");
      execFileSync("mkfifo", [pipe]);
      const refused = await invoke(app, "export_table", { tableId, format: "csv", path: pipe });
      assert.equal(refused.error, `\`${pipe}\` is not an ordinary file, so nothing was written there`);
      assert.ok((await lstat(pipe)).isFIFO());
    } finally {
      await rm(out, { recursive: true, force: true });
    }
  });

  // What the roster and the overview call flagged is what the citation check
  // lists as flagged (a run's answers carry no citation, so each is), after
  // each change that moves the check's rows.
  test("the roster and the overview show the citation check's flagged count as the rows change", async () => {
    const shows = async (fields, flagged) => {
      await open("reviews");
      await find(withText("p", `${fields} extracted fields · ${flagged} flagged`));
      await app.driver.get(`pellarion://app/matters/${matterId}`);
      await find(By.xpath(`//dt[normalize-space()='Flagged citations']/following-sibling::dd[normalize-space()='${flagged}']`));
      await find(withText("p", `${flagged} quotes could not be found in your documents`));
      await app.driver.get("pellarion://app/matters");
      await find(withText("p", `1 matter · ${flagged} flagged citations across the roster`));
      await find(withText("span", `${flagged} flagged`));
    };
    await shows(14, 14);

    // Run again, each document answering the rent and the term only.
    const grid = await call("get_grid", { tableId });
    const [rent, term] = grid.table.columns.map((c) => c.id);
    // The answers take a while, as in the first run, so the run's state can be seen.
    for (const title of TITLES) {
      await fake.script("POST /v1/messages", [
        anthropicReply(documentIds[title], `${rent}\t1 a month\n${term}\t2 years`, 1500),
      ]);
    }
    await open(`tables/${tableId}`);
    await click(withText("button", "Run"));
    await find(withText("button", "Running…"));
    await find(withText("button", "Run"));
    await shows(10, 10);

    await call("remove_column", { tableId, columnId: term });
    await shows(5, 5);
    // A detached document's answers stay in the check, under a note, and stay flagged.
    await call("detach_document", { documentId: documentIds["Lease A"] });
    await shows(5, 5);
  });
});
