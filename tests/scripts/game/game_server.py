#!/usr/bin/env python3
"""The game server and content server on loopback for the game's tests.

Usage: game_server.py GameProtocolTable.cs CONTENT_FOLDER

It prints "port N" once listening on 127.0.0.1, then one line per request:
  "post MODULE ACTION RID", "get MODULE ACTION RID", "content PATH STATUS",
  "upload FIELD FILENAME SIZE MD5", "upload-refused REASON"
Replies to game requests are zlib-compressed JSON tables (gets: plain JSON),
chosen by module and action from the protocol table's texts. Lines on stdin
control it, each answered by "done COMMAND":
  "fault KIND [COUNT]"  the next COUNT game requests (default 1) get the fault:
      types, missing, truncated, notzlib, http500, stall, stall-after-byte, drop,
      status:TEXT (a reply whose status entry is TEXT)
  "version TEXT"        the server version the sign-in reply names (default 2.0)
  "content-folder TEXT" the content folder the sign-in reply names
  "clear"               no faults left
Every wait is bounded; the server ends when stdin closes."""
import hashlib
import http.server
import json
import os
import re
import select
import socket
import sys
import threading
import time
import urllib.parse
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "netclient"))
from mpcodec import read_table  # noqa: E402

T = read_table(sys.argv[1])
CONTENT = os.path.realpath(sys.argv[2])
MAX_BODY = 8 * 1024 * 1024
STALL_LIMIT = 90.0
LOCK = threading.Lock()
STATE = {"faults": [], "version": "2.0", "content_folder": ""}
# The account the login module answers with; the token must never reach a log.
OWN_USER = "31"
SESSION_TOKEN = "tok-7f3a9c"


def say(line):
    with LOCK:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def take_fault():
    with LOCK:
        if not STATE["faults"]:
            return None
        kind, count = STATE["faults"][0]
        if count <= 1:
            STATE["faults"].pop(0)
        else:
            STATE["faults"][0] = (kind, count - 1)
        return kind


def answer(module, action, fields):
    """The reply table of one game request."""
    ok = T["SuccessStatus"]
    reply = {T["StatusKey"]: ok, T["ServerTimeKey"]: "2026-01-02 03:04:05"}
    if module == T["SignInModule"]:
        with LOCK:
            version, folder = STATE["version"], STATE["content_folder"]
        reply[T["ConfigTableKey"]] = {
            T["ConfigServerVersionKey"]: version, T["ConfigResourceVersionKey"]: 7,
            T["ConfigImageUrlKey"]: "http://127.0.0.1/img/", T["ConfigContentUrlKey"]: urllib.parse.quote(folder),
            T["ConfigFlag1Key"]: 0, T["ConfigFlag2Key"]: 1, T["ConfigFlag3Key"]: 0, T["ConfigFlag4Key"]: 1,
            T["ConfigFlag5Key"]: T["ErrorStatus"], T["ConfigLoginTextKey"]: "welcome",
            T["ConfigContentPartKey"]: "res/",
        }
        reply[T["SessionInfoKey"]] = {T["SessionText1Key"]: "s-one", T["SessionModeKey"]: 2}
    elif module == T["M15"] and action == T["A1"]:
        # The account's session: its id, a session token and a value.
        reply[T["LoginResultKey"]] = {T["LoginIdKey"]: OWN_USER, T["LoginSessionKey"]: SESSION_TOKEN, T["LoginValueKey"]: 2}
        reply[T["LoginAccountResultKey"]] = 1
    elif module == T["M30"] and action == T["A1"]:
        reply[T["UserEntryKey"]] = {T["UserIdKey"]: OWN_USER, T["UserNameKey"]: "Qm9vdA==", T["UserLevelKey"]: "7", T["UserKindKey"]: "1"}
        reply[T["UserWalletKey"]] = {T["WalletCoinsKey"]: "30", T["WalletSecondCurrencyKey"]: "4", T["WalletBonusCoinsKey"]: "2"}
    else:
        # Anything else is answered with what it sent.
        reply["echo"] = {k: v for k, v in fields.items() if k != T["RequestIdKey"]}
    return reply


def faulted(kind, reply):
    """The reply table with the fault applied; None when the fault is not about the table."""
    if kind == "types":
        bad = dict(reply)
        # Numbers travel as text to the game, so the wrong types are a boolean and a list.
        bad[T["StatusKey"]] = True
        bad[T["ServerTimeKey"]] = [1, 2]
        if T["ConfigTableKey"] in bad:
            bad[T["ConfigTableKey"]] = "not a table"
        return bad
    if kind == "missing":
        return {}
    if kind.startswith("status:"):
        bad = dict(reply)
        bad[T["StatusKey"]] = kind[len("status:"):]
        return bad
    return reply


def parse_multipart(body, content_type):
    m = re.search(r'boundary="?([^";]+)"?', content_type)
    if not m:
        raise ValueError("no boundary")
    boundary = m.group(1).encode()
    if len(boundary) < 16:
        raise ValueError("a short boundary")
    fields, files = {}, []
    for part in body.split(b"--" + boundary)[1:]:
        if part.startswith(b"--"):
            break
        part = part[2:] if part.startswith(b"\r\n") else part
        head, _, data = part.partition(b"\r\n\r\n")
        if data.endswith(b"\r\n"):
            data = data[:-2]
        disposition = head.decode("utf-8", "replace")
        name = re.search(r'name="([^"]*)"', disposition)
        filename = re.search(r'filename="([^"]*)"', disposition)
        if not name:
            raise ValueError("a part without a name")
        if filename:
            files.append((name.group(1), filename.group(1), data))
        else:
            fields[name.group(1)] = data.decode("utf-8", "replace")
    return fields, files


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length < 0 or length > MAX_BODY:
            raise ValueError("body too large")
        return self.rfile.read(length)

    def send(self, status, data, content_type="application/octet-stream"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def hold(self, after_byte):
        """Stalls the answer until the client goes away (bounded)."""
        if after_byte:
            self.send_response(200)
            self.send_header("Content-Length", "4096")
            self.end_headers()
            self.wfile.write(b"x")
            self.wfile.flush()
        deadline = time.monotonic() + STALL_LIMIT
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.connection], [], [], 0.2)
            if ready:
                try:
                    if not self.connection.recv(1, socket.MSG_PEEK):
                        break
                except OSError:
                    break
        self.close_connection = True

    def game(self, fields, compressed):
        module = fields.get(T["ModuleKey"], "")
        action = fields.get(T["ActionKey"], "")
        say("%s %s %s %s" % ("post" if compressed else "get", module, action, fields.get(T["RequestIdKey"], "")))
        kind = take_fault()
        if kind == "drop":
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        if kind in ("stall", "stall-after-byte"):
            self.hold(kind == "stall-after-byte")
            return
        if kind == "http500":
            self.send(500, b"server error", "text/plain")
            return
        reply = answer(module, action, fields)
        if kind:
            reply = faulted(kind, reply)
        text = json.dumps(reply).encode()
        if not compressed:
            self.send(200, text, "application/json")
        elif kind == "notzlib":
            self.send(200, text)
        elif kind == "truncated":
            packed = zlib.compress(text)
            self.send(200, packed[:len(packed) // 2])
        else:
            self.send(200, zlib.compress(text))

    def do_GET(self):
        parsed = urllib.parse.urlsplit(self.path)
        if parsed.path.startswith("/content/"):
            relative = urllib.parse.unquote(parsed.path[len("/content/"):])
            path = os.path.realpath(os.path.join(CONTENT, relative))
            if not path.startswith(CONTENT + os.sep) or not os.path.isfile(path):
                say("content %s 404" % relative)
                self.send(404, b"not found", "text/plain")
                return
            say("content %s 200" % relative)
            with open(path, "rb") as f:
                self.send(200, f.read())
            return
        fields = {k: v[0] for k, v in urllib.parse.parse_qs(parsed.query).items()}
        self.game(fields, False)

    def do_POST(self):
        try:
            data = self.body()
        except ValueError:
            self.send(413, b"too large", "text/plain")
            return
        content_type = self.headers.get("Content-Type", "")
        if self.path.startswith("/upload"):
            try:
                fields, files = parse_multipart(data, content_type)
                if len(files) != 1:
                    raise ValueError("%d files" % len(files))
                field, filename, content = files[0]
                say("upload %s %s %d %s" % (field, filename, len(content), hashlib.md5(content).hexdigest()))
                reply = {T["StatusKey"]: T["SuccessStatus"], "size": len(content)}
                reply.update({k: v for k, v in fields.items() if k in (T["ModuleKey"], T["ActionKey"])})
                self.send(200, zlib.compress(json.dumps(reply).encode()))
            except ValueError as e:
                say("upload-refused %s" % e)
                self.send(400, b"bad upload", "text/plain")
            return
        if content_type.startswith("multipart/form-data"):
            try:
                fields, _ = parse_multipart(data, content_type)
            except ValueError as e:
                say("post-refused %s" % e)
                self.send(400, b"bad form", "text/plain")
                return
        else:
            fields = {k: v[0] for k, v in urllib.parse.parse_qs(data.decode("utf-8", "replace")).items()}
        common = self.headers.get(T["CommonHeaderName"])
        if common:
            say("common %s" % common)
        self.game(fields, True)


def control():
    for line in sys.stdin:
        line = line.strip()
        if not line or line == "quit":
            break
        command, _, argument = line.partition(" ")
        with LOCK:
            if command == "fault":
                kind, _, count = argument.partition(" ")
                STATE["faults"].append((kind, int(count or 1)))
            elif command == "version":
                STATE["version"] = argument
            elif command == "content-folder":
                STATE["content_folder"] = argument
            elif command == "clear":
                STATE["faults"] = []
        say("done " + command)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    say("port %d" % server.server_address[1])
    control()
    server.shutdown()


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main()
