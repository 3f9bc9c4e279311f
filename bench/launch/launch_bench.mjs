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
// with this build's, to compare two builds on a busy machine; with
// PELR_LAUNCH_WARM=1 each on a folder it opened itself (below).
//
// The busy workspace's folder holds the log alone, as after a restore from a
// backup of the log or at the first launch of a version that keeps more
// beside the read model: such a launch checks every quote of the workspace's
// tables once before the roster shows its flagged counts. With
// PELR_LAUNCH_WARM=1 the folder is one opened before, as a lawyer's usually
// is: after the log is written, each program measured opens a copy of it
// once, shows its first content, stays open a few seconds (a short session)
// and is closed with its window's close button, so that the folder holds the
// read model and what that launch kept (the flagged counts among it), exactly
// as that program left it; the sizes of the two write-ahead logs it left are
// printed.
//
// Two moments are timed: the frame drawn (the sidebar's navigation, which
// needs no command), and the first content, text in the page's main region:
// the first-run screen on the empty folder, the matters list on the long log
// (both wait for the first commands' answers: the matters list's comes once
// the rebuild has committed the matters and the documents, before the set-up
// ends).
// Goal: the launch on the long log within 1.15 times the empty folder's.

import { spawnSync } from "node:child_process";
import { chmod, cp, mkdir, mkdtemp, rm, stat } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

import { PRODUCT, closeWindow, launch } from "../../tests/e2e/lib/app.mjs";

// A launch's time varies by a tenth either way on a shared machine, and the
// ratio of the medians of about ten runs moved by a tenth from one set to
// the next.
const RUNS = Number(process.argv[2] ?? 21);
const PROGRAMS = [PRODUCT, ...process.argv.slice(3)];
const GOAL_RATIO = 1.15;
const IDENTIFIER = "app.pellarion.desktop";
// How long a launch that opens a warm folder stays open before its window is
// closed.
const SESSION_MS = 5_000;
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
  return home;
}

// A copy of the log alone that `program` has opened once (a short session,
// closed with the window), as that program leaves it; the sizes of the
// write-ahead logs it left are printed.
async function openedOnceBy(program, logAlone) {
  const home = await freshHome(logAlone);
  await timeLaunch(program, home, { inPlace: true });
  const left = [];
  for (const log of ["pellarion.sqlite3-wal", "pellarion-events.sqlite3-wal"]) {
    const size = await stat(join(home, "data", IDENTIFIER, log)).then(
      (info) => info.size,
      () => 0,
    );
    left.push(`${log} ${size} bytes`);
  }
  console.log(`opened once by ${program} and closed with its window; it left ${left.join(", ")}`);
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
// on a fresh copy of `template`, or on the template itself `inPlace`: that
// launch then stays open for SESSION_MS and is closed with its window, as a
// user closes it.
async function timeLaunch(program, template, { inPlace = false } = {}) {
  const home = inPlace ? template : await freshHome(template);
  const start = performance.now();
  const app = await launch(program, { home, settle: false });
  let closed = false;
  try {
    let frame = null;
    for (const limit = start + 60_000; performance.now() < limit;) {
      const [framed, content] = await app.driver.executeScript(SHOWN);
      const now = performance.now() - start;
      if (framed && frame === null) frame = now;
      if (content) {
        if (inPlace) {
          await sleep(SESSION_MS);
          await closeWindow(app);
          closed = true;
        }
        return { frame: frame ?? now, content: now };
      }
    }
    throw new Error("no first content");
  } finally {
    if (!closed) await app.close({ keepData: inPlace });
  }
}

const logAlone = await seedMixedHome();
// Each program's own folder: the log alone, or that log as the program leaves it.
const templates = [];
for (const program of PROGRAMS) {
  const warm = process.env.PELR_LAUNCH_WARM === "1";
  templates.push(warm ? await openedOnceBy(program, logAlone) : logAlone);
}
const times = PROGRAMS.map(() => ({ empty: [], mixed: [] }));
try {
  for (let run = 0; run < RUNS; run++) {
    const order = run % 2 === 0 ? ["empty", "mixed"] : ["mixed", "empty"];
    for (const [index, program] of PROGRAMS.entries()) {
      for (const name of order) {
        times[index][name].push(
          await timeLaunch(program, name === "mixed" ? templates[index] : null),
        );
      }
      const shown = (t) => `frame ${fixed(t.frame)} ms, content ${fixed(t.content)} ms`;
      const { empty, mixed } = times[index];
      console.log(`  run ${run + 1}, ${program}: empty ${shown(empty.at(-1))}; 100k mixed ${shown(mixed.at(-1))}`);
    }
  }
} finally {
  for (const home of new Set([logAlone, ...templates])) {
    await rm(home, { recursive: true, force: true });
  }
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
