// A scale run, not a test: it is not named *.test.mjs, so the default run
// leaves it out. It fills the real application, through the page's bridge,
// with a roster of matters and a data room of documents, and prints what each
// step costs at each size, as one JSON line per figure, then after each size
// the table of the goals (Markdown, one column per size so far) for the README.
//
//   cd tests/e2e && PELLARION_BUILD_DIR=$PWD/../../build \
//     xvfb-run -a -s "-screen 0 1280x1024x24" node scale-run.mjs 1000 5000
//
// Sizes are given as arguments (1000 and 5000 when none is); each size is
// reached from the one before in the same window, so the figures of the
// larger size include everything the smaller one made. At each size a new
// data room is filled with all N files of the folder through its Documents
// tab's Attach all button, timed from the press until every text is read, as
// a user waits for it. The web process's memory with a screen is read with the
// page settled before and after: the engine hands back what the page let go of
// only after some idle seconds.

import { copyFile, mkdtemp, rm, unlink } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { PRODUCT, launch } from "./lib/app.mjs";
import {
  appProcessOf,
  memoryMiB,
  resetPeak,
  settledMiB,
  webProcessOf,
} from "./lib/web-process.mjs";

const FIXTURES = join(
  dirname(fileURLToPath(import.meta.url)),
  "..",
  "fixtures",
  "documents",
);
const sizes = process.argv
  .slice(2)
  .map(Number)
  .filter((n) => n > 0);
if (sizes.length === 0) sizes.push(1000, 5000);

const report = (figure) => console.log(JSON.stringify(figure));

// The table: one row per measure, one column per size, and the goal.
// `cell(figures)` gives a size's cell from that size's figures.
const tableRows = [
  {
    measure: "roster first row, cold page load",
    goal: "≤ 500 ms",
    cell: (f) => `${f.roster.ms} ms`,
  },
  {
    measure: "Documents tab first row, cold",
    goal: "≤ 500 ms",
    cell: (f) => `${f.tab.ms} ms`,
  },
  {
    measure: "roster visit: longest frame when the list arrives",
    goal: "≤ 100 ms",
    cell: (f) => `${f.roster.longestFrameMs} ms`,
  },
  {
    measure: "web process RSS, Documents tab",
    goal: "≤ 400 MB",
    cell: (f) => `${f.tabMemory.rss} MiB`,
  },
  {
    measure: "app process RSS",
    goal: "≤ 350 MB",
    cell: (f) => `${f.appMemory.rss} MiB`,
  },
  {
    measure: "list_matters later / first after a write",
    goal: "≤ 50 / 100 ms at 5,000; ≤ 200 / 300 ms at 20,000",
    cell: (f) => `${f.listMatters.later} / ${f.listMatters.first} ms`,
  },
  {
    measure: "attach_document into a matter of that size",
    goal: "≤ 15 ms (flat)",
    cell: (f) => `${f.attachOne} ms`,
  },
  {
    measure: "Attach all, button to every text read",
    goal: "≤ 10 s at 5,000; ≤ 40 s at 20,000",
    cell: (f) => `${(f.attachAll / 1000).toFixed(1)} s`,
  },
];

// Prints the table in Markdown for every size measured so far.
function printTable(measured) {
  const sized = [...measured.keys()];
  const line = (cells) => console.log(`| ${cells.join(" | ")} |`);
  line([
    "measure (through the window)",
    ...sized.map((n) => n.toLocaleString("en")),
    "goal at 20,000",
  ]);
  line(Array(sized.length + 2).fill("---"));
  for (const row of tableRows) {
    line([
      row.measure,
      ...sized.map((n) => row.cell(measured.get(n))),
      row.goal,
    ]);
  }
}

// Runs `count` calls of `cmd` inside the page, one after another, and gives
// the milliseconds of each, so WebDriver's round trip is not counted. The
// arguments are `template` (JSON text) with each "{i}" in it replaced by the
// call's number counted from `first`; the page's policy allows no eval. The
// values come back only when `keep` is set: a large answer serialised for
// WebDriver would swell the web process this run measures.
async function timedCalls(app, cmd, template, count, first = 0, keep = false) {
  return app.driver.executeAsyncScript(
    `const [cmd, template, count, first, keep, done] = arguments;
     const argsOf = (i) => JSON.parse(template.replaceAll("{i}", String(i + first)));
     (async () => {
       const times = [];
       const values = [];
       let bytes = 0;
       for (let i = 0; i < count; i++) {
         const start = performance.now();
         const value = await window.__PELLARION__.invoke(cmd, argsOf(i));
         times.push(performance.now() - start);
         if (keep) values.push(value);
         else if (i === count - 1) bytes = JSON.stringify(value).length;
       }
       return { times, values, bytes };
     })().then(done, (error) => done({ error: String(error?.message ?? error) }));`,
    cmd,
    template,
    count,
    first,
    keep,
  );
}

async function once(app, cmd, args) {
  const { times, values, error } = await timedCalls(
    app,
    cmd,
    JSON.stringify(args ?? {}),
    1,
    0,
    true,
  );
  if (error) throw new Error(`${cmd}: ${error}`);
  return { ms: times[0], value: values[0] };
}

const mean = (xs) =>
  xs.length ? xs.reduce((a, b) => a + b, 0) / xs.length : 0;

// Opens `path` and waits for `selector`; the milliseconds from the start of
// the page's load to the first match, the number of elements in the page
// then, and the longest time between two frames from when this script starts
// (once the page has loaded) until a second after the match: the frame in
// which the answer is parsed and its rows are built. The page watches for the
// match itself at each frame: WebDriver's own wait looks only every 200 ms.
async function screen(app, path, selector) {
  await app.driver.get(`pellarion://app${path}`);
  return app.driver.executeAsyncScript(
    `const [selector, done] = arguments;
    let shown;
    let last = performance.now();
    let longestFrame = 0;
    const check = (now) => {
      longestFrame = Math.max(longestFrame, now - last);
      last = now;
      if (shown === undefined && document.querySelector(selector) !== null) {
        shown = {
          ms: Math.round(performance.now()),
          elements: document.getElementsByTagName("*").length,
        };
        shown.until = now + 1000;
      }
      if (shown === undefined || now < shown.until) return requestAnimationFrame(check);
      done({ ms: shown.ms, elements: shown.elements, longestFrameMs: Math.round(longestFrame) });
    };
    requestAnimationFrame(check);`,
    selector,
  );
}

// Opens a screen as screen() does, with the page settled first so that the
// figures carry none of the garbage the run's own calls left in the page: the
// first row; then the web process's resident set before the screen was
// opened, when its first row showed, at its peak meanwhile and once settled
// again (MiB).
async function screenWithMemory(app, webProcess, path, selector) {
  const before = await settledMiB(webProcess);
  await resetPeak(webProcess);
  const shown = await screen(app, path, selector);
  const { rss, peak } = await memoryMiB(webProcess);
  const settled = await settledMiB(webProcess);
  return { shown, memory: { before, rss, peak, settled } };
}

// Types `text` into the roster's filter at once and waits until the rows
// follow it; the milliseconds that took. The first row must change, so give
// a text that the newest matter does not match.
async function filterKeystroke(app, text) {
  return app.driver.executeAsyncScript(
    `const [text, done] = arguments;
    const input = document.querySelector("input[type=search]");
    const rows = () => document.querySelectorAll("[data-testid=matter-row]").length;
    const before = document.querySelector("[data-testid=matter-row]")?.textContent;
    const start = performance.now();
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
    setter.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
    const check = () => {
      const first = document.querySelector("[data-testid=matter-row]")?.textContent;
      if (first !== before || rows() === 0) done(performance.now() - start);
      else requestAnimationFrame(check);
    };
    requestAnimationFrame(check);`,
    text,
  );
}

// Three filters, each typed into the cleared field; their median and each.
async function filterKeystrokes(app) {
  const times = [];
  for (const text of ["tranche 77", "tranche 12", "tranche 3"]) {
    times.push(Math.round(await filterKeystroke(app, text)));
    await app.driver.executeScript(
      `const input = document.querySelector("input[type=search]");
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "");
      input.dispatchEvent(new Event("input", { bubbles: true }));`,
    );
    await app.driver.sleep(300);
  }
  return { median: median(times), each: times };
}

// Opens the Documents tab of `matterId`, presses its Attach all button and
// waits as a user does: until the attach has ended (the button goes, the
// lists show every file attached) and the front end's own queue has read the
// text of every document. The page cannot be asked which texts its queue has
// read, so once the attach has ended the documents are listed once, and the
// last ones the queue takes are asked after until each has its text; then one
// more listing counts them all. The milliseconds from the press to the attach's
// end and to the last text, the counts, and any error.
async function attachAllThroughTheButton(app, matterId) {
  await app.driver.manage().setTimeouts({ script: 1_800_000 });
  await app.driver.get(`pellarion://app/matters/${matterId}/documents`);
  return app.driver.executeAsyncScript(
    `const [matterId, done] = arguments;
    const invoke = window.__PELLARION__.invoke;
    const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    const attachAll = () =>
      [...document.querySelectorAll("button")].find((b) => b.textContent.trim().startsWith("Attach all"));
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    (async () => {
      let button;
      while (!(button = attachAll())) await frame();
      const start = performance.now();
      button.click();
      while (attachAll()) await frame();
      const attachedMs = performance.now() - start;
      const listed = await invoke("list_documents", { matterId });
      // The queue takes the documents oldest first, four at a time.
      let waiting = listed.filter((d) => d.extraction === undefined).slice(-4).map((d) => d.id);
      while (waiting.length > 0) {
        await sleep(250);
        const read = await Promise.all(waiting.map((documentId) => invoke("get_document", { documentId })));
        waiting = read.filter((d) => d.extraction === undefined).map((d) => d.id);
      }
      const lastTextMs = performance.now() - start;
      const documents = await invoke("list_documents", { matterId });
      const read = documents.filter((d) => d.extraction !== undefined).length;
      return {
        attachedMs: Math.round(attachedMs),
        ms: Math.round(lastTextMs),
        read,
        of: documents.length,
      };
    })().then(done, (error) => done({ error: String(error?.message ?? error) }));`,
    matterId,
  );
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// The median of five calls of `cmd` one after another, each, and the size of
// the answer as JSON text.
async function fiveCalls(app, cmd, args) {
  const { times, bytes, error } = await timedCalls(
    app,
    cmd,
    JSON.stringify(args ?? {}),
    5,
  );
  if (error) throw new Error(`${cmd}: ${error}`);
  const each = times.map(Math.round);
  return { median: median(each), each, answerBytes: bytes };
}

const app = await launch(PRODUCT);
// Making thousands of matters in one script outlasts WebDriver's default 30 s.
await app.driver.manage().setTimeouts({ script: 1_800_000 });
const webProcess = await webProcessOf(app.home);
const appProcess = await appProcessOf(app.home);
report({
  size: 0,
  figure: "web process at launch, resident and peak (MiB)",
  value: await memoryMiB(webProcess),
});
report({
  size: 0,
  figure: "app process at launch, resident and peak (MiB)",
  value: await memoryMiB(appProcess),
});
const folder = await mkdtemp(join(tmpdir(), "pellarion-scale-"));
try {
  const newMatter = (title) => ({
    title,
    client: "Northwind Logistics Holdings Ltd",
    governingLaw: "IN",
    jurisdictions: ["IN"],
  });
  let matters = 0;
  let files = 0;
  const measured = new Map();
  for (const size of sizes) {
    const figures = {};
    measured.set(size, figures);
    const made = await timedCalls(
      app,
      "create_matter",
      JSON.stringify({
        new: newMatter("Acquisition of Northwind Logistics, tranche {i}"),
      }),
      size - matters,
      matters,
    );
    if (made.error) throw new Error(`create_matter: ${made.error}`);
    matters = size;
    report({
      size,
      figure: "create_matter, mean of the last 100 (ms)",
      value: mean(made.times.slice(-100)),
    });
    // The first call reads the roster afresh after the writes; the others are
    // answered from what the first read kept.
    const listed = await fiveCalls(app, "list_matters");
    figures.listMatters = {
      first: listed.each[0],
      later: median(listed.each.slice(1)),
    };
    report({
      size,
      figure:
        "list_matters, first after a write and median of the four after it (ms)",
      value: {
        first: listed.each[0],
        later: median(listed.each.slice(1)),
        each: listed.each,
        answerBytes: listed.answerBytes,
      },
    });
    const roster = await screenWithMemory(
      app,
      webProcess,
      "/matters",
      "[data-testid=matter-row]",
    );
    figures.roster = roster.shown;
    report({
      size,
      figure: "roster, first row (ms) and elements",
      value: roster.shown,
    });
    report({
      size,
      figure: "web process with the roster (MiB)",
      value: roster.memory,
    });
    report({
      size,
      figure: "roster, a filter typed at once (ms)",
      value: await filterKeystrokes(app),
    });

    for (; files < size; files++) {
      const source = files % 2 === 0 ? "memo.pdf" : "lists.docx";
      await copyFile(
        join(FIXTURES, source),
        join(
          folder,
          `File ${String(files).padStart(5, "0")}.${source.split(".")[1]}`,
        ),
      );
    }
    // A data room of its own at each size, given every file of the folder.
    const { value: roomId } = await once(app, "create_matter", {
      new: newMatter(`Data room of ${size}`),
    });
    matters += 1;
    await once(app, "trust_matter_directory", {
      matterId: roomId,
      path: folder,
    });
    const attachedAll = await attachAllThroughTheButton(app, roomId);
    if (attachedAll.error) throw new Error(`attach all: ${attachedAll.error}`);
    figures.attachAll = attachedAll.ms;
    report({
      size,
      figure:
        "Attach all pressed: attach ended, every text read (ms), texts read of documents",
      value: attachedAll,
    });
    report({
      size,
      figure: "app process after the texts were read, resident and peak (MiB)",
      value: await memoryMiB(appProcess),
    });
    report({
      size,
      figure: "web process after the texts were read, resident and peak (MiB)",
      value: {
        ...(await memoryMiB(webProcess)),
        settled: await settledMiB(webProcess),
      },
    });
    report({
      size,
      figure: "list_documents, median of five (ms)",
      value: await fiveCalls(app, "list_documents", { matterId: roomId }),
    });
    report({
      size,
      figure: "list_matter_files, median of five (ms)",
      value: await fiveCalls(app, "list_matter_files", { matterId: roomId }),
    });
    report({
      size,
      figure: "list_review_rows, median of five (ms)",
      value: await fiveCalls(app, "list_review_rows", { matterId: roomId }),
    });
    report({
      size,
      figure: "list_matters with documents, median of five (ms)",
      value: await fiveCalls(app, "list_matters"),
    });
    // Five more files, each attached on its own into the full room.
    const extra = [];
    for (let i = 0; i < 5; i++) {
      const name = `Extra ${size} ${i}.pdf`;
      await copyFile(join(FIXTURES, "memo.pdf"), join(folder, name));
      extra.push(name);
    }
    const single = await timedCalls(
      app,
      "attach_document",
      JSON.stringify({
        matterId: roomId,
        sourcePath: "Extra " + size + " {i}.pdf",
      }),
      5,
    );
    if (single.error) throw new Error(`attach_document: ${single.error}`);
    figures.attachOne = median(single.times.map(Math.round));
    // The next size's room takes only the numbered files.
    for (const name of extra) await unlink(join(folder, name));
    report({
      size,
      figure: "attach_document into the full room, median of five (ms)",
      value: {
        median: median(single.times.map(Math.round)),
        each: single.times.map(Math.round),
      },
    });
    const tab = await screenWithMemory(
      app,
      webProcess,
      `/matters/${roomId}/documents`,
      "[data-testid=document-row]",
    );
    figures.tab = tab.shown;
    figures.tabMemory = tab.memory;
    report({
      size,
      figure: "documents tab, first row (ms) and elements",
      value: tab.shown,
    });
    report({
      size,
      figure: "web process with the documents tab (MiB)",
      value: tab.memory,
    });
    figures.appMemory = await memoryMiB(appProcess);
    report({
      size,
      figure: "app process at the end of the size, resident and peak (MiB)",
      value: figures.appMemory,
    });
    printTable(measured);
  }
} finally {
  await app.close();
  await rm(folder, { recursive: true, force: true });
}
