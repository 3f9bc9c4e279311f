// The shell end to end: the real executables under Xvfb, driven through
// WebKitWebDriver, each test on a fresh temporary data folder.

import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { mkdtemp, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { FIXTURE, PRODUCT, SANITIZED, invoke, launch } from "./lib/app.mjs";
import { appProcessOf, memoryMiB } from "./lib/web-process.mjs";

describe("the product executable", () => {
  let app;
  before(async () => {
    app = await launch(PRODUCT);
  });
  after(() => app?.close());

  test("shows the entry page of its own origin", async () => {
    assert.equal(await app.driver.getCurrentUrl(), "pellarion://app/");
    assert.equal(await app.driver.getTitle(), "Pellarion");
    // The front end (or the built-in page of a build without it) renders into #root.
    await app.driver.wait(
      () => app.driver.executeScript("return document.getElementById('root').childElementCount > 0"),
      5_000,
      "nothing was rendered into #root",
    );
  });

  test("keeps the webview's storage in the data folder it was given", () => {
    assert.ok(existsSync(join(app.dataHome, "app.pellarion.desktop", "webview")));
  });

  test("an unknown command rejects with the plain text", async () => {
    assert.deepEqual(await invoke(app, "no_such_command"), {
      ok: false,
      error: "Command no_such_command not found",
      type: "string",
    });
  });
});

describe("the bridge", () => {
  let app;
  before(async () => {
    app = await launch(FIXTURE);
  });
  after(() => app?.close());

  test("a registered command returns its value", async () => {
    const args = { text: "caf\u00e9 \u2014 \"q\"", list: [1, -2, 3.5, null, true], nested: {} };
    assert.deepEqual(await invoke(app, "echo", args), { ok: true, value: args });
    assert.deepEqual(await invoke(app, "echo"), { ok: true, value: {} });
  });

  test("a failing command rejects with its text unchanged", async () => {
    const message = "could not rebuild\n\nline two \u2014 \"quoted\"";
    assert.deepEqual(await invoke(app, "fail_with", { message }), {
      ok: false,
      error: message,
      type: "string",
    });
  });

  test("an unknown name rejects with exactly the not-found text", async () => {
    assert.deepEqual(await invoke(app, "no_such_command"), {
      ok: false,
      error: "Command no_such_command not found",
      type: "string",
    });
  });

  test("a request without this launch's key gets no answer", async () => {
    const replies = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const handler = window.webkit.messageHandlers.pellarion;
      Promise.all([
        handler.postMessage(JSON.stringify({ key: "0".repeat(32), cmd: "echo", args: { a: 1 } })),
        handler.postMessage(JSON.stringify({ cmd: "echo", args: { a: 1 } })),
        handler.postMessage("echo"),
      ]).then((values) => done(values.map((v) => v === undefined)), (e) => done(String(e)));`);
    assert.deepEqual(replies, [true, true, true]);
  });

  test("many calls at once are each answered with their own value", async () => {
    const results = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      Promise.all(Array.from({ length: 50 }, (_, i) => window.__PELLARION__.invoke("echo", { i })))
        .then((values) => done(values.map((v) => v.i)), (e) => done(String(e)));`);
    assert.deepEqual(results, Array.from({ length: 50 }, (_, i) => i));
  });

  test("a listing of megabytes arrives whole and in order, its first elements first", async () => {
    // Strings with the characters the cut between elements must step over,
    // and a rare wide character, so the parts are narrowed as well.
    const text = 'x'.repeat(200) + ' ],}{[ \\" caf\u00e9 \u2014 ' + "y".repeat(200);
    const count = 30_000; // about 13 MB
    const seen = await app.driver.executeAsyncScript(
      `const [count, text, done] = arguments;
      const prefixes = [];
      window.__PELLARION__.invoke("listing", { count, text }, (soFar) => prefixes.push(soFar))
        .then((value) => {
          const inOrder = value.every((item, i) => item.n === i && item.text === text);
          done({
            length: value.length,
            inOrder,
            prefixes: prefixes.map((list) => list.length),
            prefixesAreTheFirst: prefixes.every((list) => list.every((item, i) => item.n === i && item.text === text)),
          });
        }, (e) => done({ error: String(e) }));`,
      count,
      text,
    );
    assert.equal(seen.error, undefined);
    assert.equal(seen.length, count);
    assert.equal(seen.inOrder, true);
    // Several parts went before the last, each showing more of the listing.
    assert.ok(seen.prefixes.length >= 2, `parts seen before the last: ${seen.prefixes.length}`);
    assert.ok(seen.prefixes.every((n, i) => n > 0 && n < count && (i === 0 || n > seen.prefixes[i - 1])));
    assert.equal(seen.prefixesAreTheFirst, true);
    // A small listing comes in one piece, and without parts seen.
    const small = await app.driver.executeAsyncScript(
      `const done = arguments[0];
      let parts = 0;
      window.__PELLARION__.invoke("listing", { count: 3, text: "a" }, () => parts++)
        .then((value) => done({ value, parts }), (e) => done({ error: String(e) }));`,
    );
    assert.deepEqual(small, { value: [0, 1, 2].map((n) => ({ n, text: "a" })), parts: 0 });
  });

  test("a listing found malformed after its first parts fails as a whole", async () => {
    const element = JSON.stringify("z".repeat(1000));
    const items = Array(3000).fill(element).join(",");
    for (const text of [`[${items},]`, `[${items},,1]`, `[${items},"open]`]) {
      const seen = await app.driver.executeAsyncScript(
        `const [text, done] = arguments;
        let parts = 0;
        window.__PELLARION__.invoke("raw", { text }, () => parts++)
          .then(() => done({ resolved: true, parts }), (error) => done({ error, parts }));`,
        text,
      );
      assert.equal(seen.error, "the command's result is not valid JSON");
      assert.ok(seen.parts >= 1, "its first parts arrived before the fault was found");
    }
  });

  test("plugin operations without a grant are refused with their text", async () => {
    const refusals = {
      "plugin:process|exit": "Command plugin:process|exit not allowed by ACL",
      "plugin:opener|open_path": "Command plugin:opener|open_path not allowed by ACL",
      "plugin:window|set_title": "Command plugin:window|set_title not allowed by ACL",
      "plugin:dialog|confirm": "Command plugin:dialog|confirm not allowed by ACL",
    };
    for (const [name, text] of Object.entries(refusals)) {
      assert.deepEqual(await invoke(app, name, {}), { ok: false, error: text, type: "string" });
    }
    assert.deepEqual(await invoke(app, "plugin:opener|open_url", { url: "file:///etc/passwd" }), {
      ok: false,
      error: "Not allowed to open url file:///etc/passwd",
      type: "string",
    });
    assert.deepEqual(await invoke(app, "plugin:opener|open_url", {}), {
      ok: false,
      error: "invalid args `url` for command `open_url`: command open_url missing required key url",
      type: "string",
    });
  });

  test("events arrive in order until the listener is removed", async () => {
    const received = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const seen = [];
      (async () => {
        const unlisten = await window.__PELLARION__.listen("fixture-event", (e) => seen.push(e.payload.n));
        await window.__PELLARION__.invoke("emit_events", { event: "fixture-event", count: 300 });
        await window.__PELLARION__.invoke("emit_events", { event: "other-event", count: 5 });
        while (seen.at(-1) !== 299) await new Promise((r) => setTimeout(r, 10));
        unlisten();
        await window.__PELLARION__.invoke("emit_events", { event: "fixture-event", count: 5 });
        await new Promise((r) => setTimeout(r, 200));
        return seen;
      })().then(done, (e) => done(String(e)));`);
    // A burst faster than the window may lose the oldest of the events still
    // waiting past 256 (a gap wherever the window fell behind), never the
    // newest; it never reorders them, and nothing arrives after unlisten.
    assert.ok(received.length >= 256, `only ${received.length} events arrived`);
    assert.equal(received.at(-1), 299);
    const out = received.filter((n, i) => i > 0 && n <= received[i - 1]);
    assert.deepEqual(out, [], "events out of order or after unlisten");
  });

  test("events and listings handed to the page do not stay in the application's memory", async () => {
    const appProcess = await appProcessOf(app.home);
    const send = () =>
      app.driver.executeAsyncScript(`
        const done = arguments[0];
        (async () => {
          let seen = 0;
          const unlisten = await window.__PELLARION__.listen("heavy-event", () => seen++);
          const payload = { text: "e".repeat(1 << 20) };
          for (let i = 0; i < 8; i++) {
            await window.__PELLARION__.invoke("emit_events", { event: "heavy-event", count: 8, payload });
          }
          for (let i = 0; i < 8; i++) {
            await window.__PELLARION__.invoke("listing", { count: 8000, text: "l".repeat(1000) });
          }
          while (seen < 64) await new Promise((r) => setTimeout(r, 10));
          unlisten();
          return seen;
        })().then(done, (e) => done(String(e)));`);
    // A first round warms the allocators; the second must not add to it what
    // it sent: 64 MiB of events and 64 MB of listings.
    assert.equal(await send(), 64);
    const before = (await memoryMiB(appProcess)).rss;
    assert.equal(await send(), 64);
    const grown = (await memoryMiB(appProcess)).rss - before;
    if (!SANITIZED) assert.ok(grown < 32, `the application grew by ${grown} MiB`);
  });

  test("answers and events keep the order of members the native side wrote", async () => {
    const value = { zeta: 1, alpha: { y: 1, b: 2 }, mid: [{ q: 1, a: 2 }] };
    const order = await app.driver.executeAsyncScript(
      `const [value, done] = arguments;
      const keys = (v) => [Object.keys(v), Object.keys(v.alpha), Object.keys(v.mid[0])];
      (async () => {
        const answered = await window.__PELLARION__.invoke("echo", value);
        let payload;
        const unlisten = await window.__PELLARION__.listen("ordered", (e) => { payload = e.payload; });
        await window.__PELLARION__.invoke("emit_events", { event: "ordered", count: 1, payload: value });
        while (!payload) await new Promise((r) => setTimeout(r, 10));
        unlisten();
        return [keys(answered), keys(payload)];
      })().then(done, (e) => done(String(e)));`,
      value,
    );
    const written = [["zeta", "alpha", "mid"], ["y", "b"], ["q", "a"]];
    assert.deepEqual(order, [written, written]);
  });

  test("a large answer arrives whole", async () => {
    // Now and then a title with accented letters, a dash, a curly quote and a
    // character beyond U+FFFF: they cross escaped and arrive as they were.
    const outcome = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const rare = (i) => (i % 50 === 0 ? " Zoë café — Lessor’s 😀" : "");
      const rows = Array.from({ length: 20000 }, (_, i) => ({ id: "row-" + i, title: "x".repeat(40) + rare(i), n: i }));
      window.__PELLARION__.invoke("echo", { rows }).then(
        (v) => done([v.rows.length, v.rows[19999].id, v.rows[100].title.slice(40),
                     JSON.stringify(v) === JSON.stringify({ rows })]),
        (e) => done(String(e)));`);
    assert.deepEqual(outcome, [20000, "row-19999", " Zoë café — Lessor’s 😀", true]);
  });

  test("a call whose message cannot be read answers the argument error", async () => {
    const deep = JSON.parse("[".repeat(200) + "]".repeat(200));
    const outcomes = await app.driver.executeAsyncScript(
      `const [deep, done] = arguments;
      const calls = [
        ["echo", [1]],
        ["echo", "text"],
        ["", {}],
        ["echo", { a: "\\ud800" }],
        ["echo", { deep }],
      ];
      Promise.all(calls.map(([cmd, args]) =>
        window.__PELLARION__.invoke(cmd, args).then((v) => ({ ok: v }), (e) => ({ error: e }))))
        .then(done, (e) => done(String(e)));`,
      deep,
    );
    assert.deepEqual(outcomes.slice(0, 3), [
      { error: "invalid args `args` for command `echo`: invalid type: sequence, expected a map" },
      { error: 'invalid args `args` for command `echo`: invalid type: string "text", expected a map' },
      { error: "invalid args `cmd` for command ``: the command name must be a non-empty string" },
    ]);
    assert.match(outcomes[3].error, /^invalid args `args` for command `echo`: .* at line 1 column \d+$/);
    assert.match(outcomes[4].error, /^invalid args `args` for command `echo`: recursion limit exceeded/);
  });

  test("an event name outside the allowed characters is refused", async () => {
    const outcome = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      window.__PELLARION__.listen("bad name", () => {}).then(() => done("listening"), (e) => done(e));`);
    assert.match(outcome, /^Event name must include only/);
  });
});

describe("the launch", () => {
  let app;
  let gate;
  before(async () => {
    // The set-up waits for the gate file, so the page is used while it runs.
    const home = await mkdtemp(join(tmpdir(), "pellarion-e2e-"));
    gate = join(home, "set-up-may-end");
    app = await launch(FIXTURE, { home, env: { PELLARION_FIXTURE_SET_UP_GATE: gate }, settle: false });
  });
  after(() => app?.close());

  test("the page loads during the set-up, whose commands wait and are answered once it ends", async () => {
    await app.driver.executeScript(`
      window.__answers = [];
      for (const [name, i] of [["echo", 0], ["echo", 1], ["early_echo", "early"], ["echo", 2]]) {
        window.__PELLARION__.invoke(name, { i }).then(
          (v) => window.__answers.push(v.i), (e) => window.__answers.push(String(e)));
      }`);
    // A plugin command is served at once; the application's wait.
    assert.deepEqual(await invoke(app, "plugin:opener|open_url", { url: "file:///etc/passwd" }), {
      ok: false,
      error: "Not allowed to open url file:///etc/passwd",
      type: "string",
    });
    // The early invoker's command is answered during the set-up, even though
    // it was sent after calls that wait.
    await app.driver.wait(
      () => app.driver.executeScript("return window.__answers.length === 1"),
      10_000,
    );
    await sleep(300);
    assert.deepEqual(await app.driver.executeScript("return window.__answers"), ["early"]);
    await writeFile(gate, "");
    await app.driver.wait(
      () => app.driver.executeScript("return window.__answers.length === 4"),
      10_000,
    );
    // The fixture answers each call from a thread of its own, so in any order.
    const answers = await app.driver.executeScript("return window.__answers");
    assert.deepEqual(answers.slice(1).sort(), [0, 1, 2]);
    // Once the set-up has ended, the early invoker is no longer asked.
    assert.deepEqual(await invoke(app, "early_echo", {}), {
      ok: false,
      error: "Command early_echo not found",
      type: "string",
    });
  });
});

describe("the window", () => {
  let app;
  before(async () => {
    app = await launch(FIXTURE);
  });
  after(() => app?.close());

  const stillHome = () =>
    app.driver.executeScript(
      "return location.href === 'pellarion://app/' && window.__marker === 1",
    );

  test("a page script cannot navigate the window to another origin", async () => {
    await app.driver.executeScript("window.__marker = 1");
    for (const target of [
      "https://example.com/",
      "http://127.0.0.1:8123/",
      "pellarion://app.example/index.html",
      "about:blank",
      "data:text/html,<p>other</p>",
    ]) {
      await app.driver.executeScript("location.href = arguments[0]", target);
      await sleep(150);
      assert.equal(await stillHome(), true, target);
    }
  });

  test("a page script cannot open a new window", async () => {
    const opened = await app.driver.executeScript(
      "return [window.open('https://example.com/'), window.open('pellarion://app/index.html')]",
    );
    assert.deepEqual(opened, [null, null]);
    await sleep(150);
    assert.equal((await app.driver.getAllWindowHandles()).length, 1);
    assert.equal(await stillHome(), true);
  });

  test("an inline script is refused by the content-security policy", async () => {
    const outcome = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      let violated = false;
      document.addEventListener("securitypolicyviolation", () => { violated = true; });
      const script = document.createElement("script");
      script.textContent = "window.__inlineRan = true";
      document.head.append(script);
      setTimeout(() => done({ ran: window.__inlineRan === true, violated }), 100);`);
    assert.deepEqual(outcome, { ran: false, violated: true });
  });

  test("a route address reloads as the entry document", async () => {
    await app.driver.get("pellarion://app/matters/6f1c/documents");
    await app.driver.wait(
      () => app.driver.executeScript("return document.readyState === 'complete'"),
      5_000,
    );
    assert.equal(await app.driver.getTitle(), "Pellarion");
    assert.equal(await app.driver.executeScript("return typeof window.__PELLARION__"), "object");
    assert.deepEqual(await invoke(app, "echo", { again: 1 }), { ok: true, value: { again: 1 } });
  });
});
