// A Secret Service of the test's own: a session bus with gnome-keyring on it,
// its login collection created and unlocked with a password given on standard
// input, in temporary folders. Pass `env` to the app so that its keys go
// there and never to the user's keyring; `lookup` reads a stored secret back
// with secret-tool, a client we did not write.

import { execFile, spawn } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { promisify } from "node:util";

const run = promisify(execFile);

function firstLine(child) {
  return new Promise((done, fail) => {
    let text = "";
    child.stdout.on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) done(text.slice(0, text.indexOf("\n")));
    });
    child.once("exit", () => fail(new Error(`dbus-daemon ended early: ${text}`)));
  });
}

export async function startKeyring() {
  const root = await mkdtemp(join(tmpdir(), "pellarion-keyring-"));
  const base = {
    ...process.env,
    HOME: root,
    XDG_DATA_HOME: join(root, "data"),
    XDG_CONFIG_HOME: join(root, "config"),
    XDG_RUNTIME_DIR: root,
    DISPLAY: "",
  };
  const bus = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
    env: base,
    stdio: ["ignore", "pipe", "ignore"],
  });
  const address = (await firstLine(bus)).trim();
  const env = { ...base, DBUS_SESSION_BUS_ADDRESS: address };
  const daemon = spawn("gnome-keyring-daemon", ["--unlock", "--components=secrets", "--foreground"], {
    env,
    stdio: ["pipe", "ignore", "ignore"],
  });
  daemon.stdin.end("e2e-keyring-password");
  // Calls before the daemon owns the name would start another, locked, one.
  for (let tries = 0; ; tries++) {
    const { stdout } = await run(
      "dbus-send",
      [
        "--session",
        "--print-reply",
        "--dest=org.freedesktop.DBus",
        "/org/freedesktop/DBus",
        "org.freedesktop.DBus.NameHasOwner",
        "string:org.freedesktop.secrets",
      ],
      { env },
    );
    if (stdout.includes("boolean true")) break;
    if (tries > 200) throw new Error("gnome-keyring-daemon did not take the Secret Service name");
    await sleep(50);
  }
  return {
    env: { DBUS_SESSION_BUS_ADDRESS: address },
    async lookup(service, account) {
      try {
        const { stdout } = await run("secret-tool", ["lookup", "service", service, "account", account], { env });
        return stdout;
      } catch {
        return null;
      }
    },
    async stop() {
      daemon.kill("SIGTERM");
      bus.kill("SIGTERM");
      await rm(root, { recursive: true, force: true });
    },
  };
}
