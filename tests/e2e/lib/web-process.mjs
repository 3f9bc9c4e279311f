// The memory of an app's web process (the one that runs its page), read from
// the kernel's view of it: the resident set now and its peak so far.

import { readFile, readdir } from "node:fs/promises";

// The web process of the app launched with `home` (app.home): the one whose
// environment names that folder.
export async function webProcessOf(home) {
  for (const pid of await readdir("/proc")) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      // The kernel keeps 15 characters of the name.
      if (
        !(await readFile(`/proc/${pid}/comm`, "utf8")).startsWith(
          "WebKitWebProces",
        )
      )
        continue;
      const environment = (
        await readFile(`/proc/${pid}/environ`, "latin1")
      ).split("\0");
      if (environment.includes(`HOME=${home}`)) return pid;
    } catch {
      // gone, or not ours
    }
  }
  throw new Error("no web process found");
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
