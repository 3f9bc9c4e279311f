// Document viewer benchmark, end to end in the real window: time to the first
// drawn page and the web process's memory after scrolling through a long PDF,
// against a one-page PDF as the baseline of the same run. Not part of the test
// run; start it by hand after a build:
//
//   cd tests/e2e && (test -d node_modules || npm ci)
//   PELLARION_BUILD_DIR=$PWD/../../build xvfb-run -a -s "-screen 0 1280x1024x24" \
//     node ../../bench/viewer/viewer_pdf_bench.mjs [pages] [runs] [passes] [other build's program...]
//
// Goal: under 600 MB in the web process after scrolling through 300 pages.
// The figure that counts is read as soon as the first pass ends; later passes
// (scroll back to the top, then through again) show how much each one adds,
// and a figure after a few quiet seconds shows what the engine gives back on
// its own. Programs named after the passes are measured in the same runs,
// interleaved with this build's, to compare two builds on a busy machine.

import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

import { PRODUCT, invoke, launch } from "../../tests/e2e/lib/app.mjs";
import { memoryMiB, webProcessOf } from "../../tests/e2e/lib/web-process.mjs";

const PAGES = Number(process.argv[2] ?? 300);
const RUNS = Number(process.argv[3] ?? 3);
const PASSES = Number(process.argv[4] ?? 1);
const PROGRAMS = [PRODUCT, ...process.argv.slice(5)];
const GOAL_MIB = 600;
const SETTLE_MS = 5_000;

// A text PDF of `pages` A4 pages, each with 45 lines in a standard font, so
// every page has a text layer to build and ink to draw.
function makePdf(pages) {
  const objects = [];
  const add = (body) => objects.push(body) && objects.length;
  const catalog = add("");
  const pageTree = add("");
  const font = add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const kids = [];
  for (let page = 1; page <= pages; page++) {
    const lines = [];
    for (let line = 0; line < 45; line++) {
      lines.push(`(Page ${page}, line ${line + 1}: the Seller shall deliver the Goods within thirty days.) '`);
    }
    const content = `BT /F1 11 Tf 14 TL 56 800 Td\n${lines.join("\n")}\nET`;
    const stream = add(`<< /Length ${Buffer.byteLength(content)} >>\nstream\n${content}\nendstream`);
    kids.push(
      add(
        `<< /Type /Page /Parent ${pageTree} 0 R /MediaBox [0 0 595 842] ` +
          `/Resources << /Font << /F1 ${font} 0 R >> >> /Contents ${stream} 0 R >>`,
      ),
    );
  }
  objects[catalog - 1] = `<< /Type /Catalog /Pages ${pageTree} 0 R >>`;
  objects[pageTree - 1] = `<< /Type /Pages /Count ${pages} /Kids [${kids.map((k) => `${k} 0 R`).join(" ")}] >>`;
  let out = "%PDF-1.4\n";
  const offsets = objects.map((body, index) => {
    const offset = Buffer.byteLength(out);
    out += `${index + 1} 0 obj\n${body}\nendobj\n`;
    return offset;
  });
  const xref = Buffer.byteLength(out);
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  out += offsets.map((offset) => `${String(offset).padStart(10, "0")} 00000 n \n`).join("");
  out += `trailer\n<< /Size ${objects.length + 1} /Root ${catalog} 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, "latin1");
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Opens the viewer inside the running page (the front end already loaded, the
// bytes not yet read) and resolves with the milliseconds until page 1 shows ink.
const TIME_TO_FIRST_PAGE = `
  const [path, done] = arguments;
  const start = performance.now();
  history.pushState({}, "", path);
  dispatchEvent(new PopStateEvent("popstate"));
  const look = () => {
    const canvas = document.querySelector(".pn-pdf-page[data-page='1'] canvas");
    if (canvas && canvas.width > 0) {
      const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      for (let i = 0; i < data.length; i += 4) {
        if (data[i] < 128) return done(performance.now() - start);
      }
    }
    requestAnimationFrame(look);
  };
  look();`;

// Starts scrolling a screen at a time from the top to the end, letting each
// view draw; SCROLLED tells when it has ended. Polled rather than awaited in
// one long script, which the driver sometimes fails to answer.
const START_SCROLL = `
  const area = document.querySelector(".pn-viewer-scroll");
  window.benchScrolled = false;
  area.scrollTop = 0;
  const step = () => {
    if (area.scrollTop + area.clientHeight >= area.scrollHeight - 1) {
      setTimeout(() => (window.benchScrolled = true), 500);
      return;
    }
    area.scrollTop += area.clientHeight;
    setTimeout(step, 40);
  };
  step();`;
const SCROLLED = "return window.benchScrolled === true";

const folder = await mkdtemp(join(tmpdir(), "pellarion-viewer-bench-"));
await writeFile(join(folder, "long.pdf"), makePdf(PAGES));
await writeFile(join(folder, "one.pdf"), makePdf(1));

const fresh = () => ({ one: { first: [], rss: [] }, long: { first: [], afterFirst: [], passes: [], peak: [], settled: [] } });
const results = PROGRAMS.map(fresh);
for (let run = 0; run < RUNS; run++) {
  // Interleaved, a fresh app per document and program, so that none inherits
  // another's memory and a change in the machine's load falls on all alike.
  for (const [index, program] of PROGRAMS.entries()) {
    for (const name of ["one", "long"]) {
      const app = await launch(program);
      const result = results[index][name];
      try {
        const call = async (cmd, args) => {
          const answer = await invoke(app, cmd, args);
          if (!answer.ok) throw new Error(`${cmd}: ${answer.error}`);
          return answer.value;
        };
        const matterId = await call("create_matter", {
          new: { title: "Bench", client: "Bench", governingLaw: "IN", jurisdictions: ["IN"] },
        });
        await call("trust_matter_directory", { matterId, path: folder });
        const documentId = await call("attach_document", { matterId, sourcePath: `${name}.pdf` });
        await call("extract_document", { documentId });
        await app.driver.get(`pellarion://app/matters/${matterId}/documents`);
        await sleep(500);
        const pid = await webProcessOf(app.home);
        result.first.push(
          await app.driver.executeAsyncScript(TIME_TO_FIRST_PAGE, `/matters/${matterId}/documents/${documentId}`),
        );
        if (name === "one") {
          result.rss.push((await memoryMiB(pid)).rss);
          continue;
        }
        result.afterFirst.push((await memoryMiB(pid)).rss);
        const passes = [];
        for (let pass = 0; pass < PASSES; pass++) {
          await app.driver.executeScript(START_SCROLL);
          await app.driver.wait(() => app.driver.executeScript(SCROLLED), 600_000, "scrolled to the end");
          passes.push((await memoryMiB(pid)).rss);
        }
        result.passes.push(passes);
        await sleep(SETTLE_MS);
        const memory = await memoryMiB(pid);
        result.settled.push(memory.rss);
        result.peak.push(memory.peak);
        console.log(`  run ${run + 1}, ${program}: after each pass ${passes.join(", ")} MiB, settled ${memory.rss} MiB`);
      } finally {
        await app.close();
      }
    }
  }
}
await rm(folder, { recursive: true, force: true });

const fixed = (value) => value.toFixed(0);
console.log(`PDF viewer, ${RUNS} interleaved runs, medians (web process, real time):`);
for (const [index, program] of PROGRAMS.entries()) {
  const { one, long } = results[index];
  const afterPass = (pass) => median(long.passes.map((passes) => passes[pass]));
  if (PROGRAMS.length > 1) console.log(` ${program}:`);
  console.log(`  1 page (baseline): first page ${fixed(median(one.first))} ms, RSS ${fixed(median(one.rss))} MiB`);
  console.log(
    `  ${PAGES} pages: first page ${fixed(median(long.first))} ms, ` +
      `RSS after first page ${fixed(median(long.afterFirst))} MiB, ` +
      `after scrolling to the end ${fixed(afterPass(0))} MiB, ` +
      `${SETTLE_MS / 1000} s after the last pass ${fixed(median(long.settled))} MiB (peak ${fixed(median(long.peak))} MiB)`,
  );
  if (PASSES > 1) {
    const growth = long.passes.map((passes) => (passes[PASSES - 1] - passes[0]) / (PASSES - 1));
    console.log(
      `  after each of ${PASSES} passes ${long.passes[0].map((_, pass) => fixed(afterPass(pass))).join(", ")} MiB; ` +
        `growth per later pass ${fixed(median(growth))} MiB`,
    );
  }
  const rss = afterPass(0);
  console.log(`  goal: under ${GOAL_MIB} MiB after scrolling: ${rss < GOAL_MIB ? "met" : "NOT met"}`);
}
