// The memory of an app's processes (its own and the web process that runs its
// page), read from the kernel's view of them: the resident set now and its
// peak so far.

import { readFile, readdir, writeFile } from "node:fs/promises";
import { setTimeout as sleep } from "node:timers/promises";

// The process named `name` (the kernel keeps 15 characters of a name) whose
// environment names `home`.
async function processOf(home, name) {
  for (const pid of await readdir("/proc")) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      if (!(await readFile(`/proc/${pid}/comm`, "utf8")).startsWith(name))
        continue;
      const environment = (
        await readFile(`/proc/${pid}/environ`, "latin1")
      ).split("\0");
      if (environment.includes(`HOME=${home}`)) return pid;
    } catch {
      // gone, or not ours
    }
  }
  throw new Error(`no process ${name} found`);
}

// The web process of the app launched with `home` (app.home): the one whose
// environment names that folder.
export async function webProcessOf(home) {
  return processOf(home, "WebKitWebProces");
}

// The application's own process, launched with `home`.
export async function appProcessOf(home) {
  return processOf(home, "pellarion");
}

// Resident and peak resident memory of `pid`, in MiB.
export async function memoryMiB(pid) {
  const status = await readFile(`/proc/${pid}/status`, "utf8");
  const kib = (field) =>
    Number(status.match(new RegExp(`${field}:\\s+(\\d+)`))[1]);
  return {
    rss: Math.round(kib("VmRSS") / 1024),
    peak: Math.round(kib("VmHWM") / 1024),
  };
}

// Starts the peak of `pid` afresh from its resident set now.
export async function resetPeak(pid) {
  await writeFile(`/proc/${pid}/clear_refs`, "5");
}

// The resident set of `pid` once the engine has collected what the page let
// go of: the page's garbage (the parsed answers of calls, say) is collected and
// its memory handed back only after some idle seconds. Waits until the
// resident set has not fallen for three seconds, twenty at most; the resident
// set then, in MiB.
export async function settledMiB(pid) {
  const samples = [];
  for (let waited = 0; waited <= 20_000; waited += 500) {
    samples.push((await memoryMiB(pid)).rss);
    const window = samples.slice(-7);
    if (window.length === 7 && Math.min(...window) >= window[0] - 1) break;
    await sleep(500);
  }
  return samples.at(-1);
}
