// Starts the real executable under WebKitWebDriver with a temporary data
// folder, and talks to its page through the bridge. Each test gets its own
// driver, app and folders; `close()` ends them and removes the folders, or
// keeps the folders for a later launch on the same data (a restart) and then
// waits until the app has ended: one program at a time holds a data folder.
// `closeWindow()` ends it as a user does instead.

import { execFile, spawn } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

import { Capabilities } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http/index.js";
import { WebDriver } from "selenium-webdriver/lib/webdriver.js";

const buildDir = resolve(process.env.PELLARION_BUILD_DIR ?? "../../build");

// The product, or the test-only program with a few commands that answer.
export const PRODUCT = join(buildDir, "pellarion");
export const FIXTURE = join(buildDir, "pellarion-shell-fixture");

// Whether the programs were built under the sanitizers (CI's build): their
// allocator keeps freed blocks in quarantine and adds shadow memory, so the
// size of the application's process says nothing of its own copies there.
export const SANITIZED = (() => {
  try {
    return /^PELR_SANITIZE:BOOL=ON$/m.test(readFileSync(join(buildDir, "CMakeCache.txt"), "utf8"));
  } catch {
    return false;
  }
})();

const SESSION_TIMEOUT_MS = 20_000;

const ROOT = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..");
const X_WINDOW = join(ROOT, "tools", "x-window", "x_window.py");

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

async function waitForDriver(url, driver) {
  for (let tries = 0; tries < 100; tries++) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${driver.exitCode}`);
    try {
      const response = await fetch(`${url}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await sleep(50);
  }
  throw new Error("WebKitWebDriver did not start listening");
}

// What /proc says of process `pid`, or null when there is none.
function processStat(pid) {
  let text;
  try {
    text = readFileSync(`/proc/${pid}/stat`, "utf8");
  } catch {
    return null;
  }
  // The name may hold spaces and parentheses; the fields after it do not.
  const fields = text.slice(text.lastIndexOf(")") + 2).split(" ");
  return {
    pid: Number(pid),
    state: fields[0],
    ppid: Number(fields[1]),
    group: Number(fields[2]),
    started: fields[19],
  };
}

// The processes of process group `group`: the driver, the app it started and
// the engine's helper processes.
function processGroup(group) {
  return readdirSync("/proc")
    .filter((entry) => /^\d+$/.test(entry))
    .map(processStat)
    .filter((stat) => stat !== null && stat.group === group);
}

// Whether `member` has ended: it is gone, or a zombie, whose files the kernel
// has already closed (and with them the lock its data folder holds).
function hasEnded(member) {
  const now = processStat(member.pid);
  return now === null || now.started !== member.started || now.state === "Z" || now.state === "X";
}

// Waits (at most 5 s) until every one of `members` has ended: a launch on the
// same data folder right after must not find it still held by a program on
// its way out.
async function waitForEnd(members) {
  const deadline = Date.now() + 5_000;
  while (!members.every(hasEnded)) {
    if (Date.now() > deadline) throw new Error("ending the app timed out after 5000 ms");
    await sleep(20);
  }
}

function withTimeout(promise, ms, what) {
  let timer;
  const limit = new Promise((_, fail) => {
    timer = setTimeout(() => fail(new Error(`${what} timed out after ${ms} ms`)), ms);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

// The environment of an app whose data folders are all under `home`, with
// `extraEnv` added or replacing.
export function appEnvironment(home, extraEnv = {}) {
  return {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
    XDG_CONFIG_HOME: join(home, "config"),
    // No session bus and no accessibility bus: nothing may outlive the test.
    DBUS_SESSION_BUS_ADDRESS: "disabled:",
    NO_AT_BRIDGE: "1",
    ...extraEnv,
  };
}

// Launches `binary` in automation mode and waits until its page has loaded
// and its bridge is in place. `home` is the folder of an earlier launch that
// was closed with `keepData`; without it the app starts on fresh folders.
// `env` adds to or replaces variables of the app's environment (a test's own
// session bus, a fake provider's address). With `settle: false` it returns as
// soon as the page and its bridge are there, without waiting for the first
// screen's commands to be answered.
export async function launch(
  binary = PRODUCT,
  { home: previousHome, env: extraEnv = {}, settle = true } = {},
) {
  const home = previousHome ?? (await mkdtemp(join(tmpdir(), "pellarion-e2e-")));
  const env = appEnvironment(home, extraEnv);
  const port = await freePort();
  // Its own process group, so that ending the test ends the app and every
  // helper process it started; their output is passed on to this test's log.
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`], {
    env,
    detached: true,
    stdio: ["ignore", "pipe", "pipe"],
  });
  driverProcess.stdout.on("data", (chunk) => process.stderr.write(chunk));
  driverProcess.stderr.on("data", (chunk) => process.stderr.write(chunk));
  const url = `http://127.0.0.1:${port}`;
  const app = {
    home,
    dataHome: env.XDG_DATA_HOME,
    driver: null,
    // The app's process: the one the driver started.
    programPid() {
      return processGroup(driverProcess.pid).find((member) => member.ppid === driverProcess.pid)
        ?.pid;
    },
    async close({ keepData = false } = {}) {
      try {
        if (this.driver) await withTimeout(this.driver.quit(), 5_000, "ending the session");
      } catch {
        // the app may already be gone
      } finally {
        // Taken before the kill: the driver's end does not wait for the app's.
        const members = processGroup(driverProcess.pid);
        try {
          process.kill(-driverProcess.pid, "SIGKILL");
        } catch {
          // already gone
        }
        driverProcess.stdout.destroy();
        driverProcess.stderr.destroy();
        if (keepData) await waitForEnd(members);
        else await rm(home, { recursive: true, force: true });
      }
    },
  };
  try {
    await waitForDriver(url, driverProcess);
    const capabilities = new Capabilities({
      "webkitgtk:browserOptions": { binary, args: ["--automation"] },
    });
    const executor = new Executor(new HttpClient(url));
    app.driver = WebDriver.createSession(executor, capabilities);
    await withTimeout(app.driver.getSession(), SESSION_TIMEOUT_MS, "creating the session");
    await app.driver.wait(
      () =>
        app.driver.executeScript(
          "return document.readyState === 'complete' && typeof window.__PELLARION__ === 'object'",
        ),
      10_000,
      "the page did not load",
    );
    // The first screen reads the record and then either shows the first-run
    // screen or moves on to the roster. A test that changes the record or
    // navigates before that would race the move (a navigation begun before it
    // is cancelled by it), so wait until the first screen has settled.
    if (settle) {
      await app.driver
        .wait(
          () =>
            app.driver.executeScript(
              "const main = document.querySelector('main');" +
                "return location.pathname !== '/' || (main !== null && main.innerText.trim() !== '')",
            ),
          10_000,
        )
        .catch(() => {
          // A page without the frame (the shell's own tests) never settles so.
        });
    }
  } catch (error) {
    await app.close();
    throw error;
  }
  return app;
}

// Calls `cmd` through the page's bridge; gives {ok, value} or {ok: false,
// error, type} with the rejection value as the page received it.
export function invoke(app, cmd, args) {
  return app.driver.executeAsyncScript(
    `const [cmd, args, done] = arguments;
     window.__PELLARION__.invoke(cmd, args).then(
       // WebDriver carries arrays, not byte arrays.
       (value) => done({ ok: true, value: value instanceof Uint8Array ? Array.from(value) : value }),
       (error) => done({ ok: false, error, type: typeof error }));`,
    cmd,
    args ?? {},
  );
}

// Closes the app's window as a user does, with the window's close button (the
// window manager's request to close it), waits (at most 5 s) until the
// process has ended of itself, and then ends the driver, keeping the data
// folders for a later launch. Gives the id of the app's process.
export async function closeWindow(app) {
  const { stdout } = await promisify(execFile)(X_WINDOW, ["close", "Pellarion"]);
  const pid = Number(stdout);
  const program = processStat(pid);
  for (const limit = Date.now() + 5_000; program !== null && !hasEnded(program); await sleep(20)) {
    if (Date.now() > limit) throw new Error(`the app (${pid}) did not end after its window closed`);
  }
  app.driver = null;
  await app.close({ keepData: true });
  return pid;
}
