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
  /short/NAME        the full length announced, all but the last 10 bytes sent, then closed
  /stall/NAME        the full length announced, the first half sent, then nothing until
                     the client hangs up (at most 60 s)
  /announce/NAME     5 GiB announced, the file sent, then nothing as for /stall/
  /gzipbomb/NAME     "Content-Encoding: gzip" of 1 GiB of zero bytes (about 1 MiB sent)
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
import struct
import urllib.parse
import zlib

GZIP_BOMB_SIZE = 1 << 30
_gzip_bomb = []
_gzip_ready = threading.Event()


def make_gzip_bomb():
    """1 GiB of zero bytes as one gzip member of about 1 MiB: after a full flush each
    further MiB of zeros compresses to the same bytes, so the body is made by repeating them."""
    packer = zlib.compressobj(9, zlib.DEFLATED, 31)
    zeros = bytes(1 << 20)
    first = packer.compress(zeros) + packer.flush(zlib.Z_FULL_FLUSH)
    middle = packer.compress(zeros) + packer.flush(zlib.Z_FULL_FLUSH)
    last = packer.compress(zeros) + packer.flush()
    crc = 0
    for _ in range(GZIP_BOMB_SIZE >> 20):
        crc = zlib.crc32(zeros, crc)
    trailer = struct.pack("<II", crc, GZIP_BOMB_SIZE & 0xFFFFFFFF)
    _gzip_bomb.append(first + middle * ((GZIP_BOMB_SIZE >> 20) - 2) + last[:-8] + trailer)
    _gzip_ready.set()


def gzip_bomb():
    _gzip_ready.wait()
    return _gzip_bomb[0]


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
        elif kind == "short":
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[:-10])
            self.wfile.flush()
            self.close_connection = True
        elif kind in ("stall", "announce"):
            self.send_response(200)
            self.send_header("Content-Length", str(5 << 30 if kind == "announce" else len(body)))
            self.end_headers()
            self.wfile.write(body if kind == "announce" else body[: len(body) // 2])
            self.wfile.flush()
            self.stall()
        elif kind == "gzipbomb":
            bomb = gzip_bomb()
            self.send_response(200)
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(bomb)))
            self.end_headers()
            try:
                self.wfile.write(bomb)
            except OSError:
                pass  # the client stopped reading at its limit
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

    def stall(self):
        """Sends nothing more until the client hangs up, for at most a minute."""
        self.connection.settimeout(60)
        try:
            while self.connection.recv(1024):
                pass
        except OSError:
            pass
        self.close_connection = True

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
    threading.Thread(target=make_gzip_bomb, daemon=True).start()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("PORT %d" % server.server_address[1], flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
