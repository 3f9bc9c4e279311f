// Launch benchmark, end to end in the real window: the time from starting the
// program (through WebKitWebDriver, as a user's launcher would, plus the
// driver's own start) to the first content of the first screen, on a data
// folder holding the mixed log of 100,000 events of a busy workspace
// (bench/mixed_log.h), against an empty data folder as the baseline of the
// same run. Runs alternate between the two, each on a fresh copy of its
// folder, so a busy machine weighs on both alike. Not part of the test run;
// start it by hand after a build:
//
//   cd tests/e2e && (test -d node_modules || npm ci)
//   PELLARION_BUILD_DIR=$PWD/../../build xvfb-run -a -s "-screen 0 1280x1024x24" \
//     node ../../bench/launch/launch_bench.mjs [runs] [other build's program...]
//
// Programs named after the runs are measured in the same runs, interleaved
// with this build's, to compare two builds on a busy machine.
//
// The busy workspace's folder holds the log alone, as after a restore from a
// backup of the log or at the first launch of a version that keeps more
// beside the read model: such a launch checks every quote of the workspace's
// tables once before the roster shows its flagged counts. With
// PELR_LAUNCH_WARM=1 the folder is one opened before, as a lawyer's usually
// is: after the log is written, this build opens it once, so that it holds
// the read model and what that launch kept (the flagged counts among it),
// copied from its write-ahead log into the file as a closed program leaves it.
//
// Two moments are timed: the frame drawn (the sidebar's navigation, which
// needs no command), and the first content, text in the page's main region:
// the first-run screen on the empty folder, the matters list on the long log
// (both wait for the first commands' answers: the matters list's comes once
// the rebuild has committed the matters and the documents, before the set-up
// ends).
// Goal: the launch on the long log within 1.15 times the empty folder's.

import { spawnSync } from "node:child_process";
import { chmod, cp, mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

import { PRODUCT, launch } from "../../tests/e2e/lib/app.mjs";

// A launch's time varies by a tenth either way on a shared machine, and the
// ratio of the medians of about ten runs moved by a tenth from one set to
// the next.
const RUNS = Number(process.argv[2] ?? 21);
const PROGRAMS = [PRODUCT, ...process.argv.slice(3)];
const GOAL_RATIO = 1.15;
const IDENTIFIER = "app.pellarion.desktop";
const buildDir = resolve(process.env.PELLARION_BUILD_DIR ?? "../../build");

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fixed = (value) => value.toFixed(0);

// A home whose data folder holds the mixed log, written by the start-up
// benchmark's seeding mode through the real event store.
async function seedMixedHome() {
  const home = await mkdtemp(join(tmpdir(), "pellarion-launch-seed-"));
  const dataDir = join(home, "data", IDENTIFIER);
  await mkdir(dataDir, { recursive: true, mode: 0o700 });
  const seeded = spawnSync(join(buildDir, "bench_host_startup"), [], {
    env: { ...process.env, PELR_BENCH_SEED_MIXED_LOG: dataDir },
    encoding: "utf8",
  });
  if (seeded.status !== 0) throw new Error(`seeding failed: ${seeded.stderr}`);
  console.log(`seeded ${seeded.stdout.trim()} events`);
  if (process.env.PELR_LAUNCH_WARM === "1") {
    await timeLaunch(PRODUCT, home, { inPlace: true });
    // Ended by a signal, the launch may leave its rebuild in the write-ahead
    // log; a program that was closed has copied it into the file.
    const readModel = join(dataDir, "pellarion.sqlite3");
    const copied = spawnSync("python3", [
      "-c",
      "import sqlite3, sys; sqlite3.connect(sys.argv[1]).execute('PRAGMA wal_checkpoint(TRUNCATE)')",
      readModel,
    ]);
    if (copied.status !== 0) throw new Error(`checkpoint failed: ${copied.stderr}`);
    console.log("opened once by this build");
  }
  return home;
}

async function freshHome(template) {
  const home = await mkdtemp(join(tmpdir(), "pellarion-launch-"));
  if (template) {
    await cp(join(template, "data"), join(home, "data"), { recursive: true });
    await chmod(join(home, "data", IDENTIFIER), 0o700);
  }
  return home;
}

// What the page shows, polled: its frame (the sidebar's navigation, drawn
// without waiting for any command) and its first content (text in the main
// region, which waits for the first commands' answers).
const SHOWN =
  "const nav = document.querySelector('aside nav');" +
  "const main = document.querySelector('main');" +
  "return [nav !== null && nav.innerText.trim() !== '', main !== null && main.innerText.trim() !== '']";

// Milliseconds from starting `program` to its frame and to its first content,
// on a fresh copy of `template`, or on the template itself `inPlace`.
async function timeLaunch(program, template, { inPlace = false } = {}) {
  const home = inPlace ? template : await freshHome(template);
  const start = performance.now();
  const app = await launch(program, { home, settle: false });
  try {
    let frame = null;
    for (const limit = start + 60_000; performance.now() < limit;) {
      const [framed, content] = await app.driver.executeScript(SHOWN);
      const now = performance.now() - start;
      if (framed && frame === null) frame = now;
      if (content) return { frame: frame ?? now, content: now };
    }
    throw new Error("no first content");
  } finally {
    await app.close({ keepData: inPlace });
  }
}

const template = await seedMixedHome();
const times = PROGRAMS.map(() => ({ empty: [], mixed: [] }));
try {
  for (let run = 0; run < RUNS; run++) {
    const order = run % 2 === 0 ? ["empty", "mixed"] : ["mixed", "empty"];
    for (const [index, program] of PROGRAMS.entries()) {
      for (const name of order) {
        times[index][name].push(await timeLaunch(program, name === "mixed" ? template : null));
      }
      const shown = (t) => `frame ${fixed(t.frame)} ms, content ${fixed(t.content)} ms`;
      const { empty, mixed } = times[index];
      console.log(`  run ${run + 1}, ${program}: empty ${shown(empty.at(-1))}; 100k mixed ${shown(mixed.at(-1))}`);
    }
  }
} finally {
  await rm(template, { recursive: true, force: true });
}

console.log(`Launch, ${RUNS} interleaved runs, medians (real time from starting the program):`);
for (const [index, program] of PROGRAMS.entries()) {
  if (PROGRAMS.length > 1) console.log(` ${program}:`);
  for (const what of ["frame", "content"]) {
    const empty = median(times[index].empty.map((t) => t[what]));
    const mixed = median(times[index].mixed.map((t) => t[what]));
    const ratio = mixed / empty;
    console.log(
      `  ${what === "frame" ? "frame drawn" : "first content"}: empty folder ${fixed(empty)} ms, ` +
        `100,000 mixed events ${fixed(mixed)} ms, ratio ${ratio.toFixed(2)} ` +
        `(goal at most ${GOAL_RATIO}: ${ratio <= GOAL_RATIO ? "met" : "NOT met"})`,
    );
  }
}
