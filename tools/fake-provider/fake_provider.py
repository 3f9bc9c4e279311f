#!/usr/bin/env python3
"""A scriptable stand-in for the model providers' HTTP APIs, for tests.

It listens on 127.0.0.1 only (an ephemeral port unless --port is given) and
prints one line, "fake-provider listening on http://127.0.0.1:<port>", once it
accepts connections. Point a client at it through the provider's base-address
override, for example SKEIN_ANTHROPIC_BASE_URL=http://127.0.0.1:<port>/v1.

Every request outside /_fake/ is recorded and answered from the queue of
replies scripted for its route, "<METHOD> <path>" with the query left off
(for example "POST /v1/messages" or "GET /v1beta/models"). A reply is taken
off its queue when it is used, unless it says "repeat": true. A route with no
reply left (or none that matches) answers 404 with an error body naming the
route.

A reply is a JSON object; every member is optional:
  "match"       answer only a request whose body contains this text; the
                first reply of the queue that matches is used (a reply
                without "match" matches every request)
  "delay_ms"    wait this long before answering (stalls the headers)
  "drop"        true: close the connection without answering
  "status"      the status code (200)
  "headers"     an object of response headers
  "json"        a body written as JSON, with content-type application/json
  "body"        a body text, sent with a content length
  "encoding"    the encoding the "body" text is sent in (utf-8)
  "sse"         a list of server-sent events, sent as a chunked
                text/event-stream body, one chunk per event: an object is
                written as "data: <compact JSON>", a string as "data: <string>",
                each followed by a blank line
  "chunks"      raw body chunks, sent as they are, one chunk each; an element
                is a string or {"data": string, "delay_ms": n}
  "event_delay_ms"  a wait before each "sse" event
  "drop_after"  close the connection abruptly after this many body chunks
  "endless"     true: a model reply in the API of the route that never ends:
                its opening events, then text deltas of about 16 KiB each
                for as long as the client reads
  "trickle_ms"  send the body one byte at a time, this long apart
  "garbage"     a reply stream of events no provider client can read, one
                per kind named, then the end of the body: "bad-json" (a cut
                object), "binary" (bytes that are not UTF-8), "nul" (NUL
                bytes), "wrong-type" (JSON of the right shape with values of
                the wrong types)
  "text"        a model reply of this text, streamed in the API of the route
                (Anthropic messages, Gemini streamGenerateContent or
                OpenAI-compatible chat completions) as a few text deltas and
                a normal stop
  "transcribe"  answers a request that carries a document or a picture with
                the transcription scripted for it: an object whose keys name
                the content, "application/pdf" for a PDF, "<media type>
                <width>x<height>" for a picture (read from its PNG or JPEG
                header, e.g. "image/png 1240x1754"), or "*" for anything;
                a string value is answered as "text", an object as a reply.
                The content is checked as a provider would: base64 that does
                not decode, or bytes that are not what the media type says,
                answer 400; so does content no key names.

Whatever is scripted, a PDF sent to an OpenAI-compatible chat-completions
route is refused with 400, as that API carries pictures only.

Control API (JSON in and out):
  POST /_fake/script    {"routes": {"<METHOD> <path>": [reply, ...]}} appends;
                        a member "read_bytes_per_s": n makes the server read
                        every later request body at about that pace (a slow
                        upload line), 0 at full speed
  POST /_fake/reset     forgets the script, the recorded requests and counters
  GET  /_fake/requests  {"requests": [{"method", "path", "headers", "body"}]};
                        "headers" is a list of [name, value] pairs as received
  GET  /_fake/stats     {"count", "in_flight", "max_in_flight"}: requests
                        answered or in progress, and the most at once

--script FILE loads a {"routes": ...} object before listening.
"""

import argparse
import base64
import binascii
import json
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.reset()

    def reset(self):
        self.routes = {}
        self.read_bytes_per_s = 0
        self.requests = []
        self.count = 0
        self.in_flight = 0
        self.max_in_flight = 0

    def add_routes(self, routes):
        for route, replies in routes.items():
            self.routes.setdefault(route, []).extend(replies)

    def begin(self, record, route, take=True):
        with self.lock:
            self.requests.append(record)
            self.count += 1
            self.in_flight += 1
            self.max_in_flight = max(self.max_in_flight, self.in_flight)
            if not take:
                return None
            queue = self.routes.get(route) or []
            for position, reply in enumerate(queue):
                match = reply.get("match")
                if match is not None and match not in record["body"]:
                    continue
                if not reply.get("repeat"):
                    queue.pop(position)
                return reply
            return None

    def end(self):
        with self.lock:
            self.in_flight -= 1


STATE = State()


class Dropped(Exception):
    pass


class ApiKind:
    ANTHROPIC = "anthropic"
    GEMINI = "gemini"
    OPENAI = "openai"


def api_kind(path):
    if path.endswith(":streamGenerateContent") or path.endswith(":generateContent"):
        return ApiKind.GEMINI
    if path.endswith("/chat/completions"):
        return ApiKind.OPENAI
    if path.endswith("/messages"):
        return ApiKind.ANTHROPIC
    return None


def text_events(kind, text):
    """The server-sent events of a reply holding `text`, in `kind`'s API."""
    pieces = [text[i:i + 16] for i in range(0, len(text), 16)]
    if kind == ApiKind.ANTHROPIC:
        events = [
            {"type": "message_start", "message": {"usage": {"input_tokens": 1, "output_tokens": 1}}},
            {"type": "content_block_start", "index": 0, "content_block": {"type": "text", "text": ""}},
        ]
        events += [{"type": "content_block_delta", "index": 0,
                    "delta": {"type": "text_delta", "text": piece}} for piece in pieces]
        events += [
            {"type": "content_block_stop", "index": 0},
            {"type": "message_delta", "delta": {"stop_reason": "end_turn"},
             "usage": {"output_tokens": len(pieces)}},
            {"type": "message_stop"},
        ]
        return events
    if kind == ApiKind.GEMINI:
        events = [{"candidates": [{"content": {"role": "model", "parts": [{"text": piece}]}}]}
                  for piece in pieces]
        events.append({"candidates": [{"content": {"role": "model", "parts": []},
                                       "finishReason": "STOP"}]})
        return events
    events = [{"choices": [{"index": 0, "delta": {"content": piece}}]} for piece in pieces]
    events.append({"choices": [{"index": 0, "delta": {}, "finish_reason": "stop"}]})
    events.append("[DONE]")
    return events


ENDLESS_TEXT = "All work and no play makes a very long answer. " * 350


def endless_events(kind):
    """The events of a reply that never ends, in `kind`'s API."""
    if kind == ApiKind.ANTHROPIC:
        yield from text_events(kind, "")[:2]  # message_start, content_block_start
    while True:
        yield delta_event(kind, ENDLESS_TEXT)


def delta_event(kind, text):
    """One text delta event of `kind`'s API."""
    if kind == ApiKind.ANTHROPIC:
        return {"type": "content_block_delta", "index": 0,
                "delta": {"type": "text_delta", "text": text}}
    if kind == ApiKind.GEMINI:
        return {"candidates": [{"content": {"role": "model", "parts": [{"text": text}]}}]}
    return {"choices": [{"index": 0, "delta": {"content": text}}]}


# Events no client can read, by kind; "wrong-type" in each route's API.
def garbage_event(kind, name):
    if name == "bad-json":
        return b'{"type":"content_block_delta","delta":{"text":"cut'
    if name == "binary":
        return b"\xff\xfe\x80\x81\xc3\x28\xa0\xa1"
    if name == "nul":
        return b"\x00\x00\x00\x00"
    if name == "wrong-type":
        if kind == ApiKind.ANTHROPIC:
            event = {"type": "content_block_delta", "index": 0,
                     "delta": {"type": "text_delta", "text": 42}}
        elif kind == ApiKind.GEMINI:
            event = {"candidates": [{"content": {"parts": [{"text": ["no"]}]}}]}
        else:
            event = {"choices": [{"index": 0, "delta": {"content": {"no": 1}}}]}
        return json.dumps(event, separators=(",", ":")).encode()
    raise ValueError(f"unknown garbage kind {name}")


def content_items(kind, body):
    """(media type, base64 data) of every document and picture in a request."""
    items = []
    if kind == ApiKind.ANTHROPIC:
        for message in body.get("messages", []):
            content = message.get("content")
            for block in content if isinstance(content, list) else []:
                source = block.get("source") if isinstance(block, dict) else None
                if block.get("type") in ("image", "document") and isinstance(source, dict):
                    items.append((source.get("media_type", ""), source.get("data", "")))
    elif kind == ApiKind.GEMINI:
        for content in body.get("contents", []):
            for part in content.get("parts", []):
                inline = part.get("inlineData") if isinstance(part, dict) else None
                if isinstance(inline, dict):
                    items.append((inline.get("mimeType", ""), inline.get("data", "")))
    elif kind == ApiKind.OPENAI:
        for message in body.get("messages", []):
            content = message.get("content")
            for element in content if isinstance(content, list) else []:
                if not isinstance(element, dict):
                    continue
                url = ""
                if element.get("type") == "image_url":
                    url = (element.get("image_url") or {}).get("url", "")
                elif element.get("type") == "file":
                    url = (element.get("file") or {}).get("file_data", "")
                if url.startswith("data:") and ";base64," in url:
                    media, data = url[5:].split(";base64,", 1)
                    items.append((media, data))
                elif element.get("type") == "file":
                    items.append(("application/pdf", ""))
    return items


def picture_size(data):
    """(width, height) from a PNG or JPEG header, or None."""
    if data.startswith(b"\x89PNG\r\n\x1a\n") and len(data) >= 24:
        return int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")
    if data.startswith(b"\xff\xd8"):
        at = 2
        while at + 9 < len(data):
            if data[at] != 0xFF:
                return None
            marker = data[at + 1]
            length = int.from_bytes(data[at + 2:at + 4], "big")
            if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
                return (int.from_bytes(data[at + 7:at + 9], "big"),
                        int.from_bytes(data[at + 5:at + 7], "big"))
            at += 2 + length
    return None


MAGIC = {"application/pdf": b"%PDF-", "image/png": b"\x89PNG\r\n\x1a\n", "image/jpeg": b"\xff\xd8\xff"}


def invalid(message):
    return {"status": 400, "json": {"error": {"type": "invalid_request_error", "message": message}}}


def content_key(media, data):
    """The transcription key of one content item, or a refusal reply."""
    try:
        raw = base64.b64decode(data, validate=True)
    except (binascii.Error, ValueError):
        return None, invalid(f"fake provider: the {media} content is not valid base64")
    magic = MAGIC.get(media)
    if magic is None or not raw.startswith(magic):
        return None, invalid(f"fake provider: the content is not a valid {media} file")
    if media == "application/pdf":
        return media, None
    size = picture_size(raw)
    if size is None:
        return None, invalid(f"fake provider: the {media} picture has no readable size")
    return f"{media} {size[0]}x{size[1]}", None


def transcription_reply(kind, body, table):
    items = content_items(kind, body)
    if not items:
        return invalid("fake provider: nothing to transcribe in this request")
    key, refusal = content_key(*items[0])
    if refusal is not None:
        return refusal
    answer = table.get(key, table.get("*"))
    if answer is None:
        return invalid(f"fake provider: no transcription scripted for {key}")
    return {"text": answer} if isinstance(answer, str) else answer


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "fake-provider"

    def setup(self):
        super().setup()
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        self.handle_any()

    def do_POST(self):
        self.handle_any()

    def read_body(self):
        length = int(self.headers.get("content-length") or 0)
        with STATE.lock:
            pace = STATE.read_bytes_per_s
        if not pace or length <= 0 or urlsplit(self.path).path.startswith("/_fake/"):
            return self.rfile.read(length) if length > 0 else b""
        # A small receive window keeps the client's bytes in its own buffer,
        # as a slow line would.
        self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 64 * 1024)
        step = max(1, pace // 20)
        parts = []
        while length > 0:
            part = self.rfile.read(min(step, length))
            if not part:
                break
            parts.append(part)
            length -= len(part)
            time.sleep(0.05)
        return b"".join(parts)

    def handle_any(self):
        body = self.read_body()
        path = urlsplit(self.path).path
        if path.startswith("/_fake/"):
            self.control(path, body)
            return
        record = {
            "method": self.command,
            "path": self.path,
            "headers": [[name, value] for name, value in self.headers.items()],
            "body": body.decode("utf-8", errors="replace"),
        }
        route = f"{self.command} {path}"
        kind = api_kind(path)
        request = self.request_json(body)
        # Chat completions carry pictures only: a PDF is refused whatever is
        # scripted, and takes no reply off the queue.
        refuse_pdf = kind == ApiKind.OPENAI and any(
            media == "application/pdf" for media, _ in content_items(kind, request))
        reply = STATE.begin(record, route, take=not refuse_pdf)
        try:
            if refuse_pdf:
                reply = invalid("Invalid content type. Only image types are supported "
                                "in chat completions.")
            elif reply is not None and "transcribe" in reply:
                answer = transcription_reply(kind, request, reply["transcribe"])
                reply = dict({"delay_ms": reply.get("delay_ms", 0)}, **answer)
            if reply is not None and "text" in reply:
                reply = dict(reply, sse=text_events(kind, reply["text"]))
            elif reply is not None and reply.get("endless"):
                reply = dict(reply, sse=endless_events(kind))
            elif reply is not None and "garbage" in reply:
                reply = dict(reply, sse=[garbage_event(kind, name) for name in reply["garbage"]])
            if reply is None:
                message = f"fake provider: nothing scripted for {route}"
                self.answer({"status": 404, "json": {"error": {"message": message}}})
            else:
                self.answer(reply)
        except (Dropped, BrokenPipeError, ConnectionResetError):
            self.close_connection = True
        finally:
            STATE.end()

    @staticmethod
    def request_json(body):
        try:
            value = json.loads(body or b"{}")
        except ValueError:
            return {}
        return value if isinstance(value, dict) else {}

    def control(self, path, body):
        if path == "/_fake/script":
            script = json.loads(body or b"{}")
            with STATE.lock:
                STATE.add_routes(script.get("routes", {}))
                if "read_bytes_per_s" in script:
                    STATE.read_bytes_per_s = script["read_bytes_per_s"]
            self.send_json(200, {"ok": True})
        elif path == "/_fake/reset":
            with STATE.lock:
                STATE.reset()
            self.send_json(200, {"ok": True})
        elif path == "/_fake/requests":
            with STATE.lock:
                requests = list(STATE.requests)
            self.send_json(200, {"requests": requests})
        elif path == "/_fake/stats":
            with STATE.lock:
                stats = {
                    "count": STATE.count,
                    "in_flight": STATE.in_flight,
                    "max_in_flight": STATE.max_in_flight,
                }
            self.send_json(200, stats)
        else:
            self.send_json(404, {"error": {"message": f"unknown control path {path}"}})

    def send_json(self, status, value):
        data = json.dumps(value).encode()
        self.send_response(status)
        self.send_header("content-type", "application/json")
        self.send_header("content-length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def answer(self, reply):
        delay = reply.get("delay_ms", 0)
        if delay:
            time.sleep(delay / 1000)
        if reply.get("drop"):
            self.drop()
        status = reply.get("status", 200)
        headers = dict(reply.get("headers", {}))
        if "sse" in reply or "chunks" in reply:
            self.answer_chunked(reply, status, headers)
            return
        if "json" in reply:
            data = json.dumps(reply["json"]).encode()
            headers.setdefault("content-type", "application/json")
        else:
            data = reply.get("body", "").encode(reply.get("encoding", "utf-8"))
            headers.setdefault("content-type", "text/plain; charset=utf-8")
        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header("content-length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    @staticmethod
    def sse_pieces(reply):
        event_delay = reply.get("event_delay_ms", 0)
        for event in reply["sse"]:
            if isinstance(event, bytes):
                payload = event
            elif isinstance(event, str):
                payload = event.encode()
            else:
                payload = json.dumps(event, separators=(",", ":"), ensure_ascii=False).encode()
            yield b"data: " + payload + b"\n\n", event_delay

    @staticmethod
    def raw_pieces(reply):
        for chunk in reply["chunks"]:
            if isinstance(chunk, str):
                yield chunk.encode(), 0
            else:
                yield chunk.get("data", "").encode(), chunk.get("delay_ms", 0)

    @staticmethod
    def trickled(pieces, gap_ms):
        for data, delay in pieces:
            for at in range(len(data)):
                yield data[at:at + 1], delay if at == 0 else 0
                time.sleep(gap_ms / 1000)

    def answer_chunked(self, reply, status, headers):
        if "sse" in reply:
            headers.setdefault("content-type", "text/event-stream")
            pieces = self.sse_pieces(reply)
        else:
            headers.setdefault("content-type", "application/octet-stream")
            pieces = self.raw_pieces(reply)
        if reply.get("trickle_ms"):
            pieces = self.trickled(pieces, reply["trickle_ms"])
        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header("transfer-encoding", "chunked")
        self.end_headers()
        drop_after = reply.get("drop_after")
        sent = 0
        for data, delay in pieces:
            if drop_after is not None and sent >= drop_after:
                self.drop()
            sent += 1
            if delay:
                time.sleep(delay / 1000)
            if data:
                self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))
        if drop_after is not None and sent >= drop_after:
            self.drop()
        self.wfile.write(b"0\r\n\r\n")

    def drop(self):
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        raise Dropped()


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that hangs up (a test ending, a time-out on purpose) is
        # normal here; anything else is still printed.
        if isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError)):
            return
        super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description="Fake model provider for tests")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--script", help="a JSON file of scripted routes")
    args = parser.parse_args()
    if args.script:
        with open(args.script, encoding="utf-8") as file:
            STATE.add_routes(json.load(file).get("routes", {}))
    server = Server(("127.0.0.1", args.port), Handler)
    print(f"fake-provider listening on http://127.0.0.1:{server.server_port}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    sys.exit(main())
