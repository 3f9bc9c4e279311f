// A read-model file damaged as disks damage files, with the real program on a
// data folder it made and left itself: bytes over its header, the file cut
// short, and random bytes over one page inside a file whose header is whole.
// Each page is chosen from the file's own pages (SQLite's dbstat table, read
// by the sqlite3 shell from a copy, and the header's freelist), never at an
// offset that happens to work. Every launch shows every matter, with the
// damaged file kept beside the new one; a damaged event log stops the launch
// and is left as it was.

import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import {
  closeSync,
  copyFileSync,
  existsSync,
  openSync,
  readdirSync,
  readFileSync,
  statSync,
  truncateSync,
  writeSync,
} from "node:fs";
import { cp, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { By } from "selenium-webdriver";

import { PRODUCT, appEnvironment, closeWindow, invoke, launch } from "./lib/app.mjs";
import { WAIT_MS, pageOf } from "./lib/page.mjs";

const FOLDER = join("data", "app.pellarion.desktop");
const READ_MODEL = "pellarion.sqlite3";
const EVENT_LOG = "pellarion-events.sqlite3";
// Made through the window; of them deleted, so the rebuilt file has pages on
// its freelist; of those kept, with a comparison table each, so the flagged
// counts' memo spans pages.
const MADE = 400;
const DELETED = 100;
const KEPT = MADE - DELETED;
const WITH_TABLES = 150;
const SET_ASIDE = /^pellarion\.sqlite3\.damaged-\d{8}T\d{6}Z$/;
const MALFORMED = "database disk image is malformed";

async function call(app, cmd, args) {
  const answer = await invoke(app, cmd, args);
  assert.equal(answer.ok, true, `${cmd}: ${answer.error}`);
  return answer.value;
}

function logText(home) {
  const logs = join(home, FOLDER, "logs");
  return readdirSync(logs)
    .map((name) => readFileSync(join(logs, name), "utf8"))
    .join("");
}

const setAside = (home) => readdirSync(join(home, FOLDER)).filter((name) => SET_ASIDE.test(name));

// Deterministic "random" bytes (xorshift32), so a failure can be replayed.
function randomBytes(size, seed) {
  const bytes = Buffer.alloc(size);
  let x = seed >>> 0 || 1;
  for (let i = 0; i < size; i++) {
    x ^= x << 13;
    x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5;
    x >>>= 0;
    bytes[i] = x & 0xff;
  }
  return bytes;
}

const pageSize = (file) => {
  const size = readFileSync(file).readUInt16BE(16);
  return size === 1 ? 65536 : size;
};

// dbstat's pages of the b-tree `name` of `type` ("leaf", "internal"), in the
// tree's order, read from a copy so that the file itself is not opened.
function btreePages(file, name, type) {
  const dir = execFileSync("mktemp", ["-d"], { encoding: "utf8" }).trim();
  try {
    const copy = join(dir, "copy.sqlite3");
    copyFileSync(file, copy);
    const out = execFileSync(
      "sqlite3",
      [
        copy,
        `SELECT pageno FROM dbstat WHERE name = '${name}' AND pagetype = '${type}' ORDER BY path`,
      ],
      { encoding: "utf8" },
    );
    return out.split("\n").filter(Boolean).map(Number);
  } finally {
    execFileSync("rm", ["-rf", dir]);
  }
}

function middleOf(pages, what) {
  assert.ok(pages.length >= 3, `${what}: too few pages (${pages.length}) to take one in the middle`);
  return pages[Math.floor(pages.length / 2)];
}

// Writes `bytes` at `offset` of `file`.
function writeAt(file, offset, bytes) {
  const fd = openSync(file, "r+");
  try {
    writeSync(fd, bytes, 0, bytes.length, offset);
  } finally {
    closeSync(fd);
  }
}

// Random bytes over page `page` of `file`; gives where and what was written.
function damagePage(file, page) {
  const size = pageSize(file);
  const bytes = randomBytes(size, page * 2654435761);
  writeAt(file, (page - 1) * size, bytes);
  return { offset: (page - 1) * size, bytes };
}

// The matters the program shows: the roster's first row in the window, and
// its whole list through the page's bridge.
async function shownMatters(app) {
  await app.driver.get("pellarion://app/matters");
  await app.driver.wait(
    async () => {
      try {
        const rows = await app.driver.findElements(By.css("[data-testid=matter-row]"));
        return rows.length > 0 && (await rows[0].isDisplayed());
      } catch {
        return false; // a row drawn again while it was looked at: look again
      }
    },
    WAIT_MS,
    "the roster shows no matter",
  );
  return (await call(app, "list_matters")).map((summary) => summary.matter.title).sort();
}

describe("a read-model file damaged inside", () => {
  // The folder as the program leaves it, and the matters it shows.
  let seeded;
  let titles;

  before(async () => {
    let app = await launch(PRODUCT);
    seeded = app.home;
    try {
      const ids = [];
      for (let n = 0; n < MADE; n++) {
        ids.push(
          await call(app, "create_matter", {
            new: {
              title: `Matter ${String(n).padStart(3, "0")}`,
              client: "Harbour Ltd",
              governingLaw: "GB-EW",
              jurisdictions: ["GB-EW"],
            },
          }),
        );
      }
      for (const id of ids.slice(0, DELETED)) await call(app, "delete_matter", { matterId: id });
      for (const id of ids.slice(DELETED, DELETED + WITH_TABLES)) {
        await call(app, "create_table", { matterId: id, name: "Key terms" });
      }
      // The roster keeps each counted matter in the memo.
      titles = await shownMatters(app);
      assert.equal(titles.length, KEPT);
    } finally {
      await closeWindow(app);
    }
    // A launch rebuilds the file the first session grew: the deleted rows'
    // pages go to its freelist.
    app = await launch(PRODUCT, { home: seeded });
    await closeWindow(app);
  });
  after(async () => {
    if (seeded) await rm(seeded, { recursive: true, force: true });
  });

  // A fresh copy of the seeded folder.
  async function copyOfSeeded() {
    const home = await mkdtemp(join(tmpdir(), "pellarion-e2e-"));
    await cp(join(seeded, "data"), join(home, "data"), { recursive: true });
    return home;
  }

  const cases = [
    {
      name: "bytes over its header",
      damage: (file) => {
        const bytes = randomBytes(100, 1);
        writeAt(file, 0, bytes);
        return { offset: 0, bytes };
      },
    },
    {
      name: "the file cut to a third",
      damage: (file) => {
        const bytes = readFileSync(file).subarray(0, Math.floor(statSync(file).size / 3));
        truncateSync(file, bytes.length);
        return { offset: 0, bytes };
      },
    },
    {
      name: "random bytes over a page in the middle of the matters table's b-tree",
      damage: (file) => damagePage(file, middleOf(btreePages(file, "matters", "leaf"), "matters")),
    },
    {
      name: "random bytes over a page of the matters' key index",
      damage: (file) =>
        damagePage(file, middleOf(btreePages(file, "sqlite_autoindex_matters_1", "leaf"), "index")),
    },
    {
      name: "random bytes over the freelist's first trunk page",
      damage: (file) => {
        const header = readFileSync(file);
        assert.ok(header.readUInt32BE(36) > 0, "the file has no free pages");
        return damagePage(file, header.readUInt32BE(32));
      },
    },
    {
      name: "random bytes over a page of a later group, which the rebuild's deletes reach first",
      damage: (file) =>
        damagePage(file, middleOf(btreePages(file, "tabular_tables", "leaf"), "tables")),
    },
    {
      name: "random bytes over a page of the flagged counts' memo, which no rebuild deletes: only the roster's read and its insert reach it",
      damage: (file) => {
        const pages = btreePages(file, "flagged_citation_counts", "leaf");
        assert.ok(pages.length >= 2, `the memo has ${pages.length} leaves`);
        return damagePage(file, pages[pages.length - 1]);
      },
    },
  ];

  for (const { name, damage } of cases) {
    test(`${name}: set aside at launch, every matter shown, and set aside once`, async () => {
      const home = await copyOfSeeded();
      let app;
      try {
        const file = join(home, FOLDER, READ_MODEL);
        const events = readFileSync(join(home, FOLDER, EVENT_LOG));
        const { offset, bytes } = damage(file);

        app = await launch(PRODUCT, { home });
        assert.deepEqual(await shownMatters(app), titles);
        const aside = setAside(home);
        assert.equal(aside.length, 1, readdirSync(join(home, FOLDER)).join(", "));
        // Kept beside the new file, the damage where it was.
        const kept = readFileSync(join(home, FOLDER, aside[0]));
        assert.ok(kept.subarray(offset, offset + bytes.length).equals(bytes), "the damage is gone from the kept file");
        assert.match(
          logText(home),
          new RegExp(
            ` WARN pelr_lib: the read-model database is damaged or not a database; it was set aside and a new one is rebuilt from the event log set_aside=${aside[0]} reason=`,
          ),
        );
        await closeWindow(app);
        app = null;
        assert.ok(readFileSync(join(home, FOLDER, EVENT_LOG)).equals(events), "the event log was changed");

        // The next launch finds the new file whole and sets nothing aside.
        app = await launch(PRODUCT, { home });
        assert.deepEqual(await shownMatters(app), titles);
        assert.deepEqual(setAside(home), aside);
      } finally {
        await app?.close();
        await rm(home, { recursive: true, force: true });
      }
    });
  }

  test("damage met while the program runs fails the read with its text, and the next launch repairs it", async () => {
    const home = await copyOfSeeded();
    let app;
    try {
      const file = join(home, FOLDER, READ_MODEL);
      app = await launch(PRODUCT, { home });
      const { find } = pageOf(() => app);
      assert.equal((await shownMatters(app)).length, KEPT);
      const [first] = await call(app, "list_matters");
      // The launch's copy of its rebuild into the file is over, so nothing
      // newer in the log hides the damaged pages.
      const log = `${file}-wal`;
      for (let tries = 0; existsSync(log) && statSync(log).size > 0; tries++) {
        assert.ok(tries < 200, "the read model's log was not emptied");
        await sleep(50);
      }
      for (const page of btreePages(file, "matters", "leaf")) damagePage(file, page);
      // SQLite's connections keep the pages they have read for as long as the
      // file's log is unchanged; a write from outside, as the damaging
      // program's own would be, has them read the file again.
      execFileSync("sqlite3", [file, "PRAGMA user_version = 7"]);
      await app.driver.get(`pellarion://app/matters/${first.matter.id}`);
      const alert = await find(By.css("[role=alert]"));
      assert.equal(await alert.getText(), `Could not load matter. ${MALFORMED}`);
      // Nothing crashed: a command that reads no damaged page answers.
      await call(app, "get_deployment_settings");
      assert.match(
        logText(home),
        / WARN pelr_lib: the read-model database is damaged; it is set aside and rebuilt from the event log at the next launch reason=database disk image is malformed\n/,
      );
      assert.ok(existsSync(`${file}.damage-found`));
      await closeWindow(app);

      app = await launch(PRODUCT, { home });
      assert.deepEqual(await shownMatters(app), titles);
      assert.equal(setAside(home).length, 1);
      assert.ok(!existsSync(`${file}.damage-found`));
    } finally {
      await app?.close();
      await rm(home, { recursive: true, force: true });
    }
  });

  test("a damaged event log stops the launch, is left byte for byte as it was, and nothing is set aside", async () => {
    const home = await copyOfSeeded();
    const launched = [];
    try {
      const folder = join(home, FOLDER);
      const eventLog = join(folder, EVENT_LOG);
      damagePage(eventLog, middleOf(btreePages(eventLog, "pellarion_events", "leaf"), "events"));
      const damaged = readFileSync(eventLog);
      const before = readdirSync(folder).sort();

      const child = spawn(PRODUCT, [], { env: appEnvironment(home), stdio: "ignore" });
      launched.push(child);
      const ended = new Promise((done) => child.once("exit", done));
      // The failure's dialog holds the process until it is answered: the
      // launch has failed once the log says so.
      for (let tries = 0; !/ERROR pelr_lib: Pellarion failed to start/.test(logText(home)); tries++) {
        assert.ok(tries < 400, "the launch did not fail");
        assert.equal(child.exitCode, null, "the program ended without its failure dialog");
        await sleep(50);
      }
      child.kill("SIGTERM");
      await ended;

      assert.ok(readFileSync(eventLog).equals(damaged), "the event log was changed");
      assert.deepEqual(setAside(home), []);
      assert.deepEqual(
        readdirSync(folder).filter((name) => !before.includes(name) && !/-(wal|shm)$/.test(name)),
        [],
      );
      const text = logText(home);
      assert.match(
        text,
        / ERROR pelr_lib: the event log's database is damaged; nothing of it was changed or set aside file=pellarion-events\.sqlite3 reason=database disk image is malformed\n/,
      );
      assert.match(text, /error=could not rebuild the local index from the event log: database disk image is malformed/);
    } finally {
      for (const child of launched) if (child.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
      await rm(home, { recursive: true, force: true });
    }
  });
});
