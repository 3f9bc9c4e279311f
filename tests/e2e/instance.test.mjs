// One running program per data folder, with the real executable: a second
// launch on a held folder brings the running window forward, or says that
// Pellarion is already open on it, and touches nothing of the folder; the
// first goes on working. A holder killed with -9 leaves its folder free, and
// programs on separate folders run side by side.

import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, relative } from "node:path";
import { after, before, describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { PRODUCT, appEnvironment, invoke, launch } from "./lib/app.mjs";

const SENTENCE = "Pellarion is already open on this data folder.";

// Every name under `dir` but the engine's own storage (which the running
// page may write to at any time), with each file's size.
function contents(dir) {
  const found = [];
  const walk = (at) => {
    for (const entry of readdirSync(at, { withFileTypes: true })) {
      const path = join(at, entry.name);
      if (relative(dir, path) === "webview") continue;
      if (entry.isDirectory()) walk(path);
      found.push(
        `${relative(dir, path)} ${entry.isDirectory() ? "dir" : statSync(path).size}`,
      );
    }
  };
  walk(dir);
  return found.sort();
}

// Every program the tests started without the driver: a test that fails
// while one waits (a dialog open) must not leave it running.
const launched = [];
after(() => {
  for (const child of launched)
    if (child.exitCode === null && child.signalCode === null)
      child.kill("SIGKILL");
});

// Starts the product on the data of `home` as a user would, without the
// driver; gives its exit status (or signal), its standard error, and a way to
// end it.
function secondLaunch(home, env = {}) {
  const child = spawn(PRODUCT, [], {
    env: appEnvironment(home, env),
    stdio: ["ignore", "ignore", "pipe"],
  });
  launched.push(child);
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const ended = new Promise((done) =>
    child.once("exit", (code, signal) => done({ code, signal, stderr })),
  );
  return { child, ended, stderr: () => stderr };
}

// The launch's end, or a failure after `ms` (it hangs).
async function endOf(launched, ms) {
  const result = await Promise.race([
    launched.ended,
    sleep(ms).then(() => null),
  ]);
  if (result === null) launched.child.kill("SIGKILL");
  assert.ok(result, `the second launch did not end within ${ms} ms`);
  return result;
}

// The windows the X server knows with the title `title` that process `pid`
// owns.
function windowsOf(pid, title = "Pellarion") {
  let tree = "";
  // A window that goes while the tree is walked (another test's app ending)
  // fails the walk: walk it again.
  for (let tries = 0; tree === ""; tries++) {
    try {
      tree = execFileSync("xwininfo", ["-root", "-tree"], {
        encoding: "utf8",
        stdio: ["ignore", "pipe", "ignore"],
      });
    } catch (error) {
      if (tries === 20) throw error;
    }
  }
  return [...tree.matchAll(/^\s*(0x[0-9a-f]+) "([^"]*)":/gm)]
    .filter((match) => match[2] === title)
    .map((match) => match[1])
    .filter((id) => {
      try {
        return execFileSync("xprop", ["-id", id, "_NET_WM_PID"], {
          encoding: "utf8",
        }).includes(`= ${pid}`);
      } catch {
        return false;
      }
    });
}

// Waits (at most 20 s) until `launched` shows one window titled `title`.
async function dialogOf(launched, title) {
  const deadline = Date.now() + 20_000;
  while (
    windowsOf(launched.child.pid, title).length === 0 &&
    Date.now() < deadline
  ) {
    assert.equal(
      launched.child.exitCode,
      null,
      `it ended: ${launched.stderr()}`,
    );
    await sleep(100);
  }
  assert.equal(
    windowsOf(launched.child.pid, title).length,
    1,
    `no window "${title}"`,
  );
}

async function call(app, cmd, args) {
  const answer = await invoke(app, cmd, args);
  assert.equal(answer.ok, true, `${cmd}: ${answer.error}`);
  return answer.value;
}

const connectorNames = async (app) =>
  (await call(app, "list_connectors")).map((c) => c.name);

describe("one running program per data folder", () => {
  let app;
  let dataDir;
  before(async () => {
    app = await launch(PRODUCT);
    dataDir = join(app.dataHome, "app.pellarion.desktop");
    await call(app, "add_connector", {
      name: "before",
      url: "https://dms.example.test/mcp",
    });
    // What a launch would clear: an export's scratch files and the record of
    // a hidden copy.
    mkdirSync(join(dataDir, "scratch", "xlsx-Ab12Cd"), { recursive: true });
    writeFileSync(
      join(dataDir, "scratch", "xlsx-Ab12Cd", "sheet1.xml"),
      "<rows/>",
    );
    mkdirSync(join(dataDir, "hidden-copies"), { recursive: true });
    writeFileSync(
      join(dataDir, "hidden-copies", "0b9e.record"),
      "1 2 -\n/tmp/.pellarion-0a1b2c3d.tmp",
    );
  });
  after(() => app?.close());

  const launchesRebuilt = () =>
    readdirSync(join(dataDir, "logs"))
      .map((file) => readFileSync(join(dataDir, "logs", file), "utf8"))
      .join("")
      .match(/read model rebuilt from the event log at launch/g).length;

  test("a second launch brings the running window forward, ends at once and touches nothing", async () => {
    const before = contents(dataDir);
    const { code, stderr } = await endOf(secondLaunch(app.home), 20_000);
    assert.equal(code, 0, stderr);
    assert.equal(stderr, "");
    assert.deepEqual(contents(dataDir), before);
    assert.equal(launchesRebuilt(), 1);

    await call(app, "add_connector", {
      name: "after",
      url: "https://dms.example.test/mcp",
    });
    assert.deepEqual(await connectorNames(app), ["before", "after"]);
  });

  test("when the running window does not answer, the launch says so in one sentence", async () => {
    // A holder that cannot answer: stopped, its knocks wait unanswered.
    const holder = app.programPid();
    process.kill(holder, "SIGSTOP");
    try {
      const before = contents(dataDir);
      // Without a display: the sentence on standard error, and the end.
      const { code, stderr } = await endOf(
        secondLaunch(app.home, { DISPLAY: undefined }),
        20_000,
      );
      assert.equal(code, 1);
      assert.equal(stderr, `${SENTENCE}\n`);

      // With one: the sentence in a dialog as well, open until answered.
      const shown = secondLaunch(app.home);
      await dialogOf(shown, "Pellarion");
      assert.equal(shown.stderr(), `${SENTENCE}\n`);
      shown.child.kill("SIGTERM");
      await shown.ended;
      assert.deepEqual(contents(dataDir), before);
    } finally {
      process.kill(holder, "SIGCONT");
    }
    assert.deepEqual(await connectorNames(app), ["before", "after"]);
    assert.equal(launchesRebuilt(), 1);
  });

  test("after a kill -9 of the holder, a launch on its folder starts and finds its data", async () => {
    const holder = app.programPid();
    process.kill(holder, "SIGKILL");
    await app.close({ keepData: true });
    app = await launch(PRODUCT, { home: app.home });
    assert.deepEqual(await connectorNames(app), ["before", "after"]);
    assert.equal(launchesRebuilt(), 2);
    // This launch cleared what the killed one left.
    assert.equal(existsSync(join(dataDir, "scratch", "xlsx-Ab12Cd")), false);
    assert.deepEqual(readdirSync(join(dataDir, "hidden-copies")), []);
  });

  test("programs on separate data folders run side by side", async () => {
    const other = await launch(PRODUCT);
    try {
      await call(other, "add_connector", {
        name: "elsewhere",
        url: "https://dms.example.test/mcp",
      });
      assert.deepEqual(await connectorNames(other), ["elsewhere"]);
      assert.deepEqual(await connectorNames(app), ["before", "after"]);
    } finally {
      await other.close();
    }
  });
});

test("a data folder that cannot be locked is not opened: the failure dialog, and nothing made", async () => {
  const home = await mkdtemp(join(tmpdir(), "pellarion-e2e-"));
  try {
    const dataDir = join(home, "data", "app.pellarion.desktop");
    mkdirSync(join(dataDir, "pellarion.lock"), { recursive: true });
    const launched = secondLaunch(home);
    await dialogOf(launched, "Pellarion failed to start");
    launched.child.kill("SIGTERM");
    await launched.ended;
    assert.deepEqual(readdirSync(dataDir), ["pellarion.lock"]);
  } finally {
    await rm(home, { recursive: true, force: true });
  }
});
