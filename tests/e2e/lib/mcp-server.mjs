// tools/mcp-test-server (the reference SDK's MCP server) on loopback HTTPS
// with a certificate made here. The app reaches it as
// https://mcp.pellarion.test:<port>/mcp through `env`, the test-only route of
// its HTTP layer: the name maps to 127.0.0.1 and the certificate is trusted.
// `requests()` reads a server's log of what reached it.

import { execFile, spawn } from "node:child_process";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

const run = promisify(execFile);
const SCRIPT = join(
  dirname(fileURLToPath(import.meta.url)),
  "..",
  "..",
  "..",
  "tools",
  "mcp-test-server",
  "server.mjs",
);
export const MCP_HOST = "mcp.pellarion.test";

// A self-signed certificate for `host` (MCP_HOST unless named), in a folder
// of its own: shared by the servers of one test file.
export async function makeCertificate(host = MCP_HOST) {
  const folder = await mkdtemp(join(tmpdir(), "pellarion-mcp-"));
  const cert = join(folder, "cert.pem");
  const key = join(folder, "key.pem");
  await run("openssl", [
    "req",
    "-x509",
    "-newkey",
    "ec",
    "-pkeyopt",
    "ec_paramgen_curve:prime256v1",
    "-nodes",
    "-days",
    "1",
    "-subj",
    `/CN=${host}`,
    "-addext",
    `subjectAltName=DNS:${host}`,
    "-keyout",
    key,
    "-out",
    cert,
  ]);
  return {
    folder,
    cert,
    key,
    remove: () => rm(folder, { recursive: true, force: true }),
  };
}

// The variables that let the app reach these servers (all on one certificate).
export function routeEnv(certificate, servers) {
  const ports = servers.map((server) => server.port).join(",");
  return {
    PELLARION_TEST_CONNECTOR_ROUTE: `${MCP_HOST}:${ports}:127.0.0.1:${certificate.cert}`,
  };
}

// `options`: the server's own options, e.g. ["--tools", "a,b", "--page-size", "1"].
export async function startMcpServer(certificate, options = []) {
  const log = join(certificate.folder, `requests-${++started}.log`);
  const child = spawn(
    "node",
    [
      SCRIPT,
      "--cert",
      certificate.cert,
      "--key",
      certificate.key,
      "--log",
      log,
      ...options,
    ],
    { stdio: ["ignore", "pipe", "inherit"] },
  );
  const port = await new Promise((done, fail) => {
    let text = "";
    child.stdout.on("data", (chunk) => {
      text += chunk;
      const match = /listening (\d+)/.exec(text);
      if (match) done(Number(match[1]));
    });
    child.once("exit", () =>
      fail(new Error(`the MCP test server ended: ${text}`)),
    );
  });
  return {
    port,
    url: `https://${MCP_HOST}:${port}/mcp`,
    requests: async () =>
      (await readFile(log, "utf8").catch(() => ""))
        .split("\n")
        .filter(Boolean)
        .map((line) => JSON.parse(line)),
    stop: () => child.kill("SIGTERM"),
  };
}

let started = 0;
