// The databases' write-ahead logs on disk, across launches of the real app on
// one data folder: every launch rebuilds the whole read model, and neither
// log may keep what a launch wrote once the window is closed, nor after the
// process was killed and launched again.

import assert from "node:assert/strict";
import { rm, stat } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { PRODUCT, closeWindow, invoke, launch } from "./lib/app.mjs";
import { appProcessOf } from "./lib/web-process.mjs";

const LOGS = ["pellarion.sqlite3-wal", "pellarion-events.sqlite3-wal"];
// What a log may hold at rest: far less than the read model, which every
// launch's rebuild writes again (8 MiB here).
const SMALL = 1 << 20;
const PLAYBOOKS = 400;

// A playbook body of 20,000 characters (the longest there may be), different
// for each playbook.
const body = (n) => Array.from({ length: 400 }, (_, i) => `${n}:${i} `.padEnd(50, "x")).join("");

async function logSizes(home) {
  const folder = join(home, "data", "app.pellarion.desktop");
  const sizes = {};
  for (const name of LOGS) {
    sizes[name] = await stat(join(folder, name)).then(
      (info) => info.size,
      () => 0,
    );
  }
  return sizes;
}

async function assertSmall(home, when) {
  const sizes = await logSizes(home);
  for (const [name, size] of Object.entries(sizes)) {
    assert.ok(size <= SMALL, `${when}: ${name} holds ${size} bytes`);
  }
}

describe("the databases' logs across launches", () => {
  let home;

  before(async () => {
    const app = await launch(PRODUCT);
    home = app.home;
    try {
      for (let n = 0; n < PLAYBOOKS; n++) {
        const made = await invoke(app, "create_workflow", { name: `Playbook ${n}`, body: body(n) });
        assert.ok(made.ok, made.error);
      }
    } finally {
      await closeWindow(app);
    }
  });
  after(async () => {
    if (home) await rm(home, { recursive: true, force: true });
  });

  test("closed with the window, each launch leaves both logs small", async () => {
    await assertSmall(home, "after the launch that wrote the playbooks");
    for (let n = 2; n <= 4; n++) {
      const app = await launch(PRODUCT, { home });
      await closeWindow(app);
      await assertSmall(home, `after launch ${n}`);
    }
  });

  test("after a kill, the next launch empties the read model's log while it runs", async () => {
    let app = await launch(PRODUCT, { home });
    process.kill(Number(await appProcessOf(home)), "SIGKILL");
    await app.close({ keepData: true });

    app = await launch(PRODUCT, { home });
    try {
      for (let waited = 0; (await logSizes(home))[LOGS[0]] > SMALL; waited += 100) {
        const size = (await logSizes(home))[LOGS[0]];
        assert.ok(waited < 10_000, `the read model's log still holds ${size} bytes`);
        await sleep(100);
      }
      const listed = await invoke(app, "list_workflows", {});
      assert.equal(listed.value?.length, PLAYBOOKS, "every playbook is still there");
    } finally {
      await closeWindow(app);
    }
    await assertSmall(home, "after the launch that followed the kill");
  });
});
