// Document bytes benchmark, end to end in the real window: the time from the
// page's call of read_document_bytes for a 60 MB PDF to the byte array the
// page makes of the answer, and how far the application's own process grows
// meanwhile (its peak resident set against its resident set before the
// call). Each run launches the program afresh, so every call meets a page
// that has not yet held such an array. Not part of the test run; start it by
// hand after a build:
//
//   cd tests/e2e && (test -d node_modules || npm ci)
//   PELLARION_BUILD_DIR=$PWD/../../build xvfb-run -a -s "-screen 0 1280x1024x24" \
//     node ../../bench/document-bytes/document_bytes_bench.mjs [runs] [other build's program...]
//
// Programs named after the runs are measured in the same runs, interleaved
// with this build's: the baseline is a build from before the bytes left the
// JSON reply. Goal: at most 2 s and at most three times the file's size.

import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { PRODUCT, invoke, launch } from "../../tests/e2e/lib/app.mjs";
import { writeLargePdf } from "../../tests/e2e/lib/large-pdf.mjs";
import { appProcessOf, memoryMiB, resetPeak } from "../../tests/e2e/lib/web-process.mjs";

const RUNS = Number(process.argv[2] ?? 3);
const PROGRAMS = [PRODUCT, ...process.argv.slice(3)];
const FILE_BYTES = 60 * 1024 * 1024;
const GOAL_SECONDS = 2;
const GOAL_RATIO = 3;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function call(app, cmd, args) {
  const answer = await invoke(app, cmd, args);
  if (!answer.ok) throw new Error(`${cmd}: ${answer.error}`);
  return answer.value;
}

// One call in a fresh launch of `program`: seconds and MiB grown.
async function measure(program, folder) {
  const app = await launch(program);
  try {
    const matterId = await call(app, "create_matter", {
      new: { title: "Bench", client: "Bench", governingLaw: "GB-EW", jurisdictions: ["GB-EW"] },
    });
    await call(app, "trust_matter_directory", { matterId, path: folder });
    const documentId = await call(app, "attach_document", { matterId, sourcePath: "Bundle.pdf" });
    const pid = await appProcessOf(app.home);
    const before = await memoryMiB(pid);
    await resetPeak(pid);
    // Only the length comes back to the driver, never the array itself.
    const answer = await app.driver.executeAsyncScript(
      `const [documentId, done] = arguments;
       const start = performance.now();
       window.__PELLARION__.invoke("read_document_bytes", { documentId }).then(
         (answer) => {
           // As the page does: the list of byte values becomes a byte array.
           const bytes = answer instanceof Uint8Array ? answer : Uint8Array.from(answer);
           done({ ms: performance.now() - start, length: bytes.length });
         },
         (error) => done({ error: String(error) }));`,
      documentId,
    );
    if (answer.error || answer.length < FILE_BYTES) {
      throw new Error(`the call answered ${JSON.stringify(answer)}`);
    }
    const grown = (await memoryMiB(pid)).peak - before.rss;
    return { seconds: answer.ms / 1000, grownMiB: grown };
  } finally {
    await app.close();
  }
}

const folder = await mkdtemp(join(tmpdir(), "pellarion-bytes-bench-"));
try {
  await writeLargePdf(join(folder, "Bundle.pdf"), FILE_BYTES, "Hearing bundle, volume one");
  const results = PROGRAMS.map(() => ({ seconds: [], grown: [] }));
  for (let run = 0; run < RUNS; run++) {
    for (const [i, program] of PROGRAMS.entries()) {
      const { seconds, grownMiB } = await measure(program, folder);
      results[i].seconds.push(seconds);
      results[i].grown.push(grownMiB);
      console.log(`run ${run + 1} ${program}: ${seconds.toFixed(2)} s, grew ${grownMiB} MiB`);
    }
  }
  const fileMiB = FILE_BYTES / (1024 * 1024);
  for (const [i, program] of PROGRAMS.entries()) {
    const seconds = median(results[i].seconds);
    const grown = Math.max(...results[i].grown);
    const role = i === 0 ? "this build" : "baseline";
    console.log(
      `${role} (${program}): median ${seconds.toFixed(2)} s to the bytes in the page ` +
        `(goal ${GOAL_SECONDS} s); peak growth ${grown} MiB = ${(grown / fileMiB).toFixed(2)}x ` +
        `the ${fileMiB} MiB file (goal ${GOAL_RATIO}x)`,
    );
  }
} finally {
  await rm(folder, { recursive: true, force: true });
}
