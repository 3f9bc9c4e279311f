// The product's start-up and commands end to end: the real executable on a
// fresh data folder, answering through its dispatcher.

import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { By } from "selenium-webdriver";

import { PRODUCT, invoke, launch } from "./lib/app.mjs";
import { pageOf } from "./lib/page.mjs";

describe("the product's start-up and dispatcher", () => {
  let app;
  let dataDir;
  before(async () => {
    app = await launch(PRODUCT);
    dataDir = join(app.dataHome, "app.pellarion.desktop");
  });
  after(() => app?.close());

  test("opens both databases and its log in a data folder only its owner may read", () => {
    assert.equal(statSync(dataDir).mode & 0o777, 0o700);
    for (const file of ["pellarion.sqlite3", "pellarion-events.sqlite3"]) {
      assert.ok(statSync(join(dataDir, file)).isFile(), file);
    }
    const logs = readdirSync(join(dataDir, "logs"));
    assert.equal(logs.length, 1);
    assert.match(logs[0], /^pellarion\.\d{4}-\d{2}-\d{2}\.log$/);
    const text = readFileSync(join(dataDir, "logs", logs[0]), "utf8");
    assert.match(
      text,
      /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{6}Z  INFO pelr_lib: read model rebuilt from the event log at launch events_applied=0$/m,
    );
    // How the page is drawn follows the display's GL: without GL when that is
    // a software rasteriser, as on the bare X server the tests run on.
    const drawing = text.match(/INFO app_shell: drawing the page (.*) gl_renderer=(.*)$/m);
    assert.ok(drawing, "the log does not say how the page is drawn");
    const software = /llvmpipe|softpipe|swrast|software rasterizer/i.test(drawing[2]);
    assert.equal(
      drawing[1],
      software
        ? "without GL: the GL renderer is a software rasteriser"
        : "with the engine's default use of GL",
    );
  });

  test("a registered command answers through the real app", async () => {
    assert.deepEqual(
      await invoke(app, "find_in_runs", { runs: ["The quick br", "own fox"], needle: "brown" }),
      {
        ok: true,
        value: [
          {
            slices: [
              { runIndex: 0, charStart: 10, charLen: 2 },
              { runIndex: 1, charStart: 0, charLen: 3 },
            ],
          },
        ],
      },
    );
    assert.deepEqual(await invoke(app, "locate_quote_in_runs", { runs: ["abc"], quote: "xyz" }), {
      ok: true,
      value: null,
    });
  });

  test("a bad argument rejects with the invalid-args text", async () => {
    assert.deepEqual(await invoke(app, "find_in_runs", { runs: ["a"] }), {
      ok: false,
      error:
        "invalid args `needle` for command `find_in_runs`: command find_in_runs missing required key needle",
      type: "string",
    });
  });

  // Last: the restart takes the window away from the driver.
  test("a restart asked by the page writes its queued log lines before starting again", async () => {
    const logs = join(dataDir, "logs");
    const logText = () => readdirSync(logs).map((f) => readFileSync(join(logs, f), "utf8")).join("");
    await app.driver.executeScript(
      "setTimeout(() => window.__PELLARION__.invoke('plugin:process|restart', {}), 50); return true;",
    );
    const started = /INFO pelr_lib: read model rebuilt from the event log at launch/g;
    for (let tries = 0; tries < 100 && (logText().match(started) ?? []).length < 2; tries++) {
      await sleep(100);
    }
    const text = logText();
    assert.equal((text.match(started) ?? []).length, 2, "the program did not start again");
    const restarting = text.indexOf("INFO pelr: restarting at the page's request");
    assert.ok(restarting > 0, "the line logged just before the restart was lost");
    assert.ok(restarting < text.lastIndexOf("read model rebuilt"));
  });
});

// The read model is derived from the event log: a file in its place that is
// not a database is kept under a dated name, and the launch goes on.
describe("a read-model file that is not a database", () => {
  let app;
  const { find, call } = pageOf(() => app);
  after(() => app?.close());

  test("is set aside at launch, and the lawyer's matter is there, rebuilt from the event log", async () => {
    app = await launch(PRODUCT);
    await call("create_matter", {
      new: { title: "Harbour lease", client: "Harbour Ltd", governingLaw: "GB-EW", jurisdictions: ["GB-EW"] },
    });
    const { home } = app;
    const dataDir = join(app.dataHome, "app.pellarion.desktop");
    await app.close({ keepData: true });
    const otherBytes = Buffer.from("Counsel's notes, not a database. ".repeat(256));
    writeFileSync(join(dataDir, "pellarion.sqlite3"), otherBytes);
    // The journals the ended program left go with the file, as they are.
    const journals = ["-wal", "-shm"].filter((suffix) => existsSync(join(dataDir, `pellarion.sqlite3${suffix}`)));
    const journalBytes = journals.map((suffix) => readFileSync(join(dataDir, `pellarion.sqlite3${suffix}`)));

    app = await launch(PRODUCT, { home });
    await app.driver.get("pellarion://app/matters");
    const row = await find(By.css("[data-testid=matter-row]"));
    assert.match(await row.getText(), /Harbour lease/);

    const aside = readdirSync(dataDir).filter((name) => /^pellarion\.sqlite3\.damaged-\d{8}T\d{6}Z$/.test(name));
    assert.equal(aside.length, 1, readdirSync(dataDir).join(", "));
    assert.deepEqual(readFileSync(join(dataDir, aside[0])), otherBytes);
    journals.forEach((suffix, i) => assert.deepEqual(readFileSync(join(dataDir, aside[0] + suffix)), journalBytes[i]));
    const logs = join(dataDir, "logs");
    const text = readdirSync(logs).map((f) => readFileSync(join(logs, f), "utf8")).join("");
    assert.ok(
      text.includes(
        " WARN pelr_lib: the read-model database is damaged or not a database; it was set aside and a " +
          `new one is rebuilt from the event log set_aside=${aside[0]} reason=file is not a database\n`,
      ),
      text,
    );
  });
});
