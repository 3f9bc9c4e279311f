// The update check end to end: a copy of the product asks a loopback HTTPS
// release server (test certificate and signing key made here), the banner
// offers the newer signed version, and installing it replaces the copy and
// restarts into the new executable. And closing the window while the check
// waits on a server that does not answer ends the process at once.

import assert from "node:assert/strict";
import { execFile, execFileSync, spawn } from "node:child_process";
import {
  copyFile,
  mkdtemp,
  readFile,
  rm,
  writeFile,
  access,
} from "node:fs/promises";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

import { By } from "selenium-webdriver";

import { scanAccessibility } from "./lib/accessibility.mjs";
import { PRODUCT, appEnvironment, launch } from "./lib/app.mjs";
import { makeCertificate } from "./lib/mcp-server.mjs";
import { WAIT_MS, pageOf, withText } from "./lib/page.mjs";

const ROOT = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const TOOL = join(ROOT, "tools", "update-release", "make_release.py");
const SERVER = join(ROOT, "tests", "updates", "release_server.py");
const X_WINDOW = join(ROOT, "tools", "x-window", "x_window.py");

async function startReleaseServer(folder, cert, key) {
  const server = spawn("python3", [SERVER, cert, key, folder], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const port = await new Promise((resolve, reject) => {
    server.stdout.once("data", (chunk) =>
      resolve(Number(/PORT (\d+)/.exec(String(chunk))[1])),
    );
    server.once("exit", () => reject(new Error("the release server ended")));
  });
  return { port, stop: () => server.kill() };
}

describe("updates", () => {
  let work;
  let server;
  let app;
  let installed;
  let marker;
  let certificate;
  const page = pageOf(() => app);

  before(async () => {
    work = await mkdtemp(join(tmpdir(), "pellarion-updates-"));
    const served = join(work, "served");
    execFileSync("mkdir", ["-p", served, join(work, "bin")]);
    certificate = await makeCertificate("updates.test");
    execFileSync("python3", [TOOL, "keygen", join(work, "key")]);
    server = await startReleaseServer(served, certificate.cert, certificate.key);

    // The new "release" only leaves a mark, so the restart into it shows.
    marker = join(work, "restarted");
    await writeFile(
      join(served, "pellarion-0.2.0"),
      `#!/bin/sh\necho "$@" > '${marker}'\n`,
    );
    const manifest = execFileSync("python3", [
      TOOL,
      "sign",
      join(work, "key"),
      join(served, "pellarion-0.2.0"),
      "--version",
      "0.2.0",
      "--url",
      `https://updates.test:${server.port}/pellarion-0.2.0`,
    ]);
    execFileSync("mkdir", ["-p", join(served, "api")]);
    await writeFile(join(served, "api", "updates"), manifest);

    installed = join(work, "bin", "pellarion");
    await copyFile(PRODUCT, installed);
    execFileSync("chmod", ["755", installed]);
    app = await launch(installed, {
      env: {
        PELLARION_TEST_UPDATE_ROUTE: `updates.test:${server.port}:127.0.0.1:${certificate.cert}`,
        PELLARION_TEST_UPDATE_KEY: (
          await readFile(join(work, "key", "public.key"), "utf8")
        ).trim(),
      },
    });
  });
  after(async () => {
    await app?.close();
    server?.stop();
    if (work) await rm(work, { recursive: true, force: true });
    await certificate?.remove();
  });

  test("the fallback check answers the download address", async () => {
    assert.deepEqual(await page.call("check_update_fallback", {}), {
      version: "0.2.0",
      downloadUrl: `https://updates.test:${server.port}/pellarion-0.2.0`,
      notes: null,
      signatureUnavailable: true,
    });
  });

  test("the Status screen's check finds the verified version", async () => {
    await app.driver.get("pellarion://app/settings/status");
    await page.click(withText("button", "Check for updates"));
    await page.find(
      By.xpath(
        "//section[@data-section='updates']//p[normalize-space()='Version 0.2.0 is available. Verified. It can install itself and restart.']",
      ),
    );
    await scanAccessibility(app, "status with an update");
  });

  test("the banner shows the newer version, installs it and restarts into it", async () => {
    await page.find(withText("span", "Version 0.2.0 is available."));
    await scanAccessibility(app, "update banner");
    await page.click(By.css("[data-update='available'] button"));
    await app.driver.wait(
      () =>
        access(marker).then(
          () => true,
          () => false,
        ),
      WAIT_MS,
      "the restart into the new version",
    );
    assert.equal(
      await readFile(installed, "utf8"),
      await readFile(join(work, "served", "pellarion-0.2.0"), "utf8"),
    );
  });
});

// An HTTPS server that takes every request and never answers it.
async function startSilentServer(certificate) {
  const requests = [];
  const server = createServer(
    {
      cert: await readFile(certificate.cert),
      key: await readFile(certificate.key),
    },
    (request) => requests.push(request.url),
  );
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return {
    port: server.address().port,
    requests,
    stop: () => {
      server.closeAllConnections();
      server.close();
    },
  };
}

describe("closing the window during a stalled update check", () => {
  let certificate;
  let server;
  let home;
  let app;

  before(async () => {
    certificate = await makeCertificate("updates.test");
    server = await startSilentServer(certificate);
    home = await mkdtemp(join(tmpdir(), "pellarion-quit-"));
  });
  after(async () => {
    if (app?.exitCode === null && app.signalCode === null) app.kill("SIGKILL");
    server?.stop();
    if (home) await rm(home, { recursive: true, force: true });
    await certificate?.remove();
  });

  test("the process ends as soon as the window closes, cleanly", async () => {
    // Started as the desktop starts it, so its exit status is this test's to see.
    app = spawn(PRODUCT, [], {
      env: appEnvironment(home, {
        PELLARION_TEST_UPDATE_ROUTE: `updates.test:${server.port}:127.0.0.1:${certificate.cert}`,
      }),
      stdio: ["ignore", "inherit", "pipe"],
    });
    let errors = "";
    app.stderr.on("data", (chunk) => {
      errors += chunk;
      process.stderr.write(chunk);
    });
    const exited = new Promise((done) =>
      app.once("exit", (code, signal) => done({ code, signal })),
    );

    // Both checks (the signed one and the plain one) wait on the server.
    for (let tries = 0; server.requests.length < 2; tries++) {
      assert.ok(tries < 300, "the update checks did not ask the server");
      await sleep(100);
    }
    assert.deepEqual(server.requests, ["/api/updates", "/api/updates"]);

    const { stdout } = await promisify(execFile)(X_WINDOW, [
      "close",
      "Pellarion",
    ]);
    assert.equal(Number(stdout), app.pid);
    // Waiting out the check would take 15 s; the server stays silent longer.
    const ended = await Promise.race([exited, sleep(5_000, "still running")]);
    assert.deepEqual(ended, { code: 0, signal: null });
    assert.doesNotMatch(errors, /Sanitizer|runtime error/);
  });
});
