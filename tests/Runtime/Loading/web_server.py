#!/usr/bin/env python3
"""A loopback HTTP server for the download tests.

  web_server.py FOLDER LOG

Serves the files of FOLDER on 127.0.0.1 (a free port, printed as "PORT n" on the
first line of stdout) and appends one JSON line per request to LOG: method, path,
the Host, Authorization and X-Norva-Version headers. Paths:

  /files/NAME        the file
  /cut/NAME          the full length announced, half the body sent, then closed
  /wronglength/NAME  a length 100 bytes longer than the body announced, then closed
  /slow/NAME         the file one byte per 50 ms
  /redirect/NAME     302 to the same file on "localhost" (another host name)
  /auth/NAME         401 with a Basic challenge unless the request carries credentials
  /typed/NAME?type=T the file with the Content-Type T
  /headers/NAME      the file with "X-Twice: first" and then "x-twice: second"
  /echo/ANY          the method, the request's Content-Type and its body, one per line
  anything else      404

The server stops when its standard input closes.
"""
import http.server
import json
import os
import socketserver
import sys
import threading
import time
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self):
        entry = {
            "method": self.command,
            "path": self.path,
            "host": self.headers.get("Host", ""),
            "authorization": self.headers.get("Authorization", ""),
            "version": self.headers.get("X-Norva-Version", ""),
        }
        with self.server.log_lock:
            with open(self.server.log_path, "a") as log:
                log.write(json.dumps(entry) + "\n")

    def body_of(self, name):
        path = os.path.join(self.server.folder, os.path.basename(name))
        try:
            with open(path, "rb") as f:
                return f.read()
        except OSError:
            return None

    def send_plain(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self):
        self.record()
        parts = self.path.split("?", 1)[0].split("/")
        kind = parts[1] if len(parts) > 2 else ""
        name = parts[2] if len(parts) > 2 else ""
        body = self.body_of(name) if name else None
        posted = b""
        if self.command == "POST":
            length = int(self.headers.get("Content-Length", "0"))
            posted = self.rfile.read(length)
        if kind == "echo":
            echo = "%s\n%s\n" % (self.command, self.headers.get("Content-Type", ""))
            self.send_plain(200, echo.encode("latin-1") + posted)
            return
        if body is None:
            self.send_plain(404, b"missing")
            return
        if kind == "files":
            self.send_plain(200, body, [("Content-Type", "application/octet-stream")])
        elif kind == "typed":
            query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
            self.send_plain(200, body, [("Content-Type", query.get("type", [""])[0])])
        elif kind == "headers":
            self.send_plain(200, body, [("X-Twice", "first"), ("x-twice", "second")])
        elif kind == "cut":
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
        elif kind == "wronglength":
            self.send_response(200)
            self.send_header("Content-Length", str(len(body) + 100))
            self.end_headers()
            self.wfile.write(body)
            self.wfile.flush()
            self.close_connection = True
        elif kind == "slow":
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            try:
                for i in range(len(body)):
                    self.wfile.write(body[i : i + 1])
                    self.wfile.flush()
                    time.sleep(0.05)
            except OSError:
                pass  # the client went away (a cancelled download)
        elif kind == "redirect":
            port = self.server.server_address[1]
            self.send_plain(302, b"", [("Location", "http://localhost:%d/files/%s" % (port, name))])
        elif kind == "auth":
            if self.headers.get("Authorization", "").startswith("Basic "):
                self.send_plain(200, body)
            else:
                self.send_plain(401, b"", [("WWW-Authenticate", 'Basic realm="norva"')])
        else:
            self.send_plain(404, b"missing")

    def do_GET(self):
        self.handle_any()

    def do_POST(self):
        self.handle_any()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # clients that hang up are part of the tests


def main():
    folder, log_path = sys.argv[1], sys.argv[2]
    server = Server(("127.0.0.1", 0), Handler)
    server.folder = folder
    server.log_path = log_path
    server.log_lock = threading.Lock()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("PORT %d" % server.server_address[1], flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
