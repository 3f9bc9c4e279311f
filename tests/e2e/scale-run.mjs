// A scale run, not a test: it is not named *.test.mjs, so the default run
// leaves it out. It fills the real application, through the page's bridge,
// with a roster of matters and a data room of documents, and prints what each
// step costs at each size, as one JSON line per figure.
//
//   cd tests/e2e && PELLARION_BUILD_DIR=$PWD/../../build \
//     xvfb-run -a -s "-screen 0 1280x1024x24" node scale-run.mjs 1000 5000
//
// Sizes are given as arguments (1000 and 5000 when none is); each size is
// reached from the one before in the same window, so the figures of the
// larger size include everything the smaller one made. The web process's
// memory with a screen is read with the page settled before and after: the
// engine hands back what the page let go of only after some idle seconds.

import { copyFile, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { PRODUCT, launch } from "./lib/app.mjs";
import {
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
// the page's load to the first match, and the number of elements in the page
// then. The page watches for the match itself at each frame: WebDriver's own
// wait looks only every 200 ms.
async function screen(app, path, selector) {
  await app.driver.get(`pellarion://app${path}`);
  return app.driver.executeAsyncScript(
    `const [selector, done] = arguments;
    const check = () => {
      if (document.querySelector(selector) === null) return requestAnimationFrame(check);
      done({
        ms: Math.round(performance.now()),
        elements: document.getElementsByTagName("*").length,
      });
    };
    check();`,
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

// Reads the text of every document of `matterId` that has none yet, four at
// a time, as the front end's queue does after an attach; then counts the
// documents that have their text. The milliseconds of the whole, the count,
// and the reads that failed.
async function readEveryText(app, matterId) {
  await app.driver.manage().setTimeouts({ script: 900_000 });
  return app.driver.executeAsyncScript(
    `const [matterId, done] = arguments;
    const invoke = window.__PELLARION__.invoke;
    (async () => {
      const start = performance.now();
      const waiting = (await invoke("list_documents", { matterId }))
        .filter((d) => d.extraction === undefined)
        .map((d) => d.id);
      let failed = 0;
      const worker = async () => {
        for (let id = waiting.shift(); id !== undefined; id = waiting.shift()) {
          await invoke("extract_document", { documentId: id }).catch(() => failed++);
        }
      };
      await Promise.all([worker(), worker(), worker(), worker()]);
      const documents = await invoke("list_documents", { matterId });
      const read = documents.filter((d) => d.extraction !== undefined).length;
      return { ms: Math.round(performance.now() - start), read, of: documents.length, failed };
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
const webProcess = await webProcessOf(app.home);
report({
  size: 0,
  figure: "web process at launch, resident and peak (MiB)",
  value: await memoryMiB(webProcess),
});
const folder = await mkdtemp(join(tmpdir(), "pellarion-scale-"));
try {
  const newMatter = (title) => ({
    title,
    client: "Northwind Logistics Holdings Ltd",
    governingLaw: "IN",
    jurisdictions: ["IN"],
  });
  const { value: roomId } = await once(app, "create_matter", {
    new: newMatter("Data room"),
  });
  await once(app, "trust_matter_directory", { matterId: roomId, path: folder });

  let matters = 1;
  let files = 0;
  for (const size of sizes) {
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
    report({
      size,
      figure: "list_matters, median of five (ms)",
      value: await fiveCalls(app, "list_matters"),
    });
    const roster = await screenWithMemory(
      app,
      webProcess,
      "/matters",
      "[data-testid=matter-row]",
    );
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
    const attached = await once(app, "attach_all_documents", {
      matterId: roomId,
    });
    report({
      size,
      figure: "attach_all_documents (ms)",
      value: attached.ms,
      outcome: {
        attached: attached.value.attached,
        skipped: attached.value.skipped,
        failed: attached.value.failed.length,
      },
    });
    report({
      size,
      figure: "every document's text read, four at a time (ms)",
      value: await readEveryText(app, roomId),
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
    const tab = await screenWithMemory(
      app,
      webProcess,
      `/matters/${roomId}/documents`,
      "[data-testid=document-row]",
    );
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
  }
} finally {
  await app.close();
  await rm(folder, { recursive: true, force: true });
}
