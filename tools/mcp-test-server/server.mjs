// A Model Context Protocol server for tests, built on the reference SDK: it
// serves a list of tools over the streamable HTTP transport on loopback HTTPS
// and pages that list through nextCursor. It prints "listening <port>" on its
// standard output once it accepts connections, and logs each request it
// received as one JSON line on its standard error (method, path, the
// credential headers) so tests can see what reached it.
//
// Options (all optional except --cert and --key):
//   --cert FILE --key FILE   the TLS certificate and key
//   --port N                 0 (default) picks a free port
//   --tools a,b,c            the tool names, in order (default "search,fetch")
//   --page-size N            tools per tools/list page (default: all on one)
//   --json                   answer with JSON bodies instead of SSE streams
//   --require-header NAME=VALUE   refuse (401) requests without that header
//   --fail-list              answer tools/list with a JSON-RPC error
//   --cycle-cursor           the last page points back to the first ("0")
//   --fail-list-quoting-token   answer tools/list with a JSON-RPC error that
//                            quotes the credential header the session began
//                            with ("token rejected: Bearer ...")
//   --log FILE               where the request log goes (default: none)
//   --mode M                 mcp (default), or a server that misbehaves:
//                            silent (never answers), redirect (307 elsewhere),
//                            huge (an 11 MiB JSON answer), not-mcp (an HTML page)

import { randomUUID } from "node:crypto";
import { appendFileSync, readFileSync } from "node:fs";
import { createServer } from "node:https";
import { parseArgs } from "node:util";

import { Server } from "@modelcontextprotocol/sdk/server/index.js";
import { StreamableHTTPServerTransport } from "@modelcontextprotocol/sdk/server/streamableHttp.js";
import {
  ErrorCode,
  ListToolsRequestSchema,
  McpError,
  isInitializeRequest,
} from "@modelcontextprotocol/sdk/types.js";

const { values: options } = parseArgs({
  options: {
    cert: { type: "string" },
    key: { type: "string" },
    port: { type: "string", default: "0" },
    tools: { type: "string", default: "search,fetch" },
    "page-size": { type: "string" },
    json: { type: "boolean", default: false },
    "require-header": { type: "string" },
    "fail-list": { type: "boolean", default: false },
    "cycle-cursor": { type: "boolean", default: false },
    "fail-list-quoting-token": { type: "boolean", default: false },
    log: { type: "string" },
    mode: { type: "string", default: "mcp" },
  },
});

const toolNames = options.tools === "" ? [] : options.tools.split(",");
const pageSize = Number(options["page-size"] ?? Math.max(toolNames.length, 1));
const [requiredName, requiredValue] = options["require-header"]?.split("=") ?? [];

// `credential`: the credential header's value the session began with.
function mcpServer(credential) {
  const server = new Server({ name: "pellarion-test-server", version: "0.1.0" }, { capabilities: { tools: {} } });
  server.setRequestHandler(ListToolsRequestSchema, async (request) => {
    if (options["fail-list"]) throw new McpError(ErrorCode.InternalError, "the tool index is being rebuilt");
    if (options["fail-list-quoting-token"]) {
      throw new McpError(ErrorCode.InvalidRequest, `token rejected: ${credential ?? "(none)"}`);
    }
    const start = Number(request.params?.cursor ?? 0);
    const page = toolNames.slice(start, start + pageSize).map((name) => ({
      name,
      description: `The ${name} tool`,
      inputSchema: { type: "object", properties: {} },
    }));
    const next = start + pageSize;
    if (next < toolNames.length) return { tools: page, nextCursor: String(next) };
    return options["cycle-cursor"] ? { tools: page, nextCursor: "0" } : { tools: page };
  });
  return server;
}

const sessions = new Map();

function log(entry) {
  if (options.log) appendFileSync(options.log, JSON.stringify(entry) + "\n");
}

// Answers as the chosen kind of broken server; false for a real one.
function misbehave(res) {
  switch (options.mode) {
    case "silent":
      return true;
    case "redirect":
      res.writeHead(307, { location: "https://elsewhere.example/mcp" }).end();
      return true;
    case "not-mcp":
      res.writeHead(200, { "content-type": "text/html" }).end("<html><body>Welcome</body></html>");
      return true;
    case "huge": {
      res.writeHead(200, { "content-type": "application/json" });
      const block = Buffer.alloc(1024 * 1024, 0x20);
      for (let i = 0; i < 11; i++) res.write(block);
      res.end("{}");
      return true;
    }
    default:
      return false;
  }
}

async function readJson(req) {
  const chunks = [];
  for await (const chunk of req) chunks.push(chunk);
  const text = Buffer.concat(chunks).toString("utf8");
  return text === "" ? undefined : JSON.parse(text);
}

const https = createServer(
  { cert: readFileSync(options.cert), key: readFileSync(options.key) },
  async (req, res) => {
    const body = req.method === "POST" ? await readJson(req) : undefined;
    log({
        method: req.method,
        path: req.url,
        rpc: body?.method ?? null,
        authorization: req.headers.authorization ?? null,
        custom: requiredName ? (req.headers[requiredName.toLowerCase()] ?? null) : null,
        session: req.headers["mcp-session-id"] ?? null,
    });
    if (misbehave(res)) return;
    if (requiredName && req.headers[requiredName.toLowerCase()] !== requiredValue) {
      res.writeHead(401, { "content-type": "application/json" }).end('{"error":"unauthorized"}');
      return;
    }
    const id = req.headers["mcp-session-id"];
    let transport = id ? sessions.get(id) : undefined;
    if (!transport && req.method === "POST" && isInitializeRequest(body)) {
      transport = new StreamableHTTPServerTransport({
        sessionIdGenerator: () => randomUUID(),
        enableJsonResponse: options.json,
        onsessioninitialized: (sessionId) => sessions.set(sessionId, transport),
      });
      transport.onclose = () => transport.sessionId && sessions.delete(transport.sessionId);
      const credential = requiredName ? req.headers[requiredName.toLowerCase()] : req.headers.authorization;
      await mcpServer(credential).connect(transport);
    }
    if (!transport) {
      res.writeHead(404, { "content-type": "application/json" });
      res.end('{"jsonrpc":"2.0","error":{"code":-32001,"message":"Session not found"},"id":null}');
      return;
    }
    await transport.handleRequest(req, res, body);
  },
);

https.listen(Number(options.port), "127.0.0.1", () => {
  process.stdout.write(`listening ${https.address().port}\n`);
});
