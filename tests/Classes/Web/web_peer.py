#!/usr/bin/env python3
"""Loopback HTTP and HTTPS peers for the shell's web connection tests.

  web_peer.py FOLDER LOG

Makes a test certificate authority and two server certificates with openssl in
FOLDER, then serves on 127.0.0.1:
  plain      HTTP (its port printed as "PORT n", the first line of stdout)
  other      HTTP on another port (a redirect target)
  tls        HTTPS with a certificate of the test authority (FOLDER/ca.pem)
  untrusted  HTTPS with a self-signed certificate
and writes their ports and the authority's file to FOLDER/peers.json before the
PORT line. One JSON line per request goes to LOG: the server, method, path, and
the Authorization, Content-Length and body of the request. Paths:

  /hello             "hello" (GET or POST)
  /missing           404 with the body "missing"
  /auth              401 with a Basic challenge unless the request carries
                     "Basic dXNlcjpzZWNyZXQ=" (user:secret), then "welcome"
  /toother           302 to /hello on the other server's port
  /authtoother       as /auth, but the right credentials get a 302 to
                     /auth?redirected on the other server's port
  /big               4 MiB of "x", 64 KiB at a time, 20 ms apart

The peers stop when standard input closes.
"""
import http.server
import json
import os
import socketserver
import ssl
import subprocess
import sys
import threading
import time

GOOD_AUTH = "Basic dXNlcjpzZWNyZXQ="


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, capture_output=True)


def make_certificates(folder):
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
            "-subj", "/CN=Norva Test CA", cwd=folder)
    with open(os.path.join(folder, "server.ext"), "w") as ext:
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
            "/CN=127.0.0.1", cwd=folder)
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
            "server.pem", "-days", "2", "-extfile", "server.ext", cwd=folder)
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "self.key", "-out", "self.pem", "-days", "2",
            "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", cwd=folder)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_plain(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(min(length, 1 << 20)) if length else b""
        entry = {
            "server": self.server.name,
            "method": self.command,
            "path": self.path,
            "authorization": self.headers.get("Authorization", ""),
            "length": self.headers.get("Content-Length", ""),
            "body": body.decode("latin-1"),
        }
        with self.server.log_lock:
            with open(self.server.log_path, "a") as log:
                log.write(json.dumps(entry) + "\n")
        path = self.path.split("?", 1)[0]
        if path == "/hello":
            self.send_plain(200, b"hello", [("Content-Type", "text/plain")])
        elif path == "/auth":
            if self.headers.get("Authorization", "") == GOOD_AUTH:
                self.send_plain(200, b"welcome")
            else:
                self.send_plain(401, b"", [("WWW-Authenticate", 'Basic realm="norva"')])
        elif path == "/authtoother":
            if self.headers.get("Authorization", "") == GOOD_AUTH:
                self.send_plain(302, b"", [("Location", "http://127.0.0.1:%d/auth?redirected" % self.server.other_port)])
            else:
                self.send_plain(401, b"", [("WWW-Authenticate", 'Basic realm="norva"')])
        elif path == "/toother":
            self.send_plain(302, b"", [("Location", "http://127.0.0.1:%d/hello" % self.server.other_port)])
        elif path == "/big":
            self.send_response(200)
            self.send_header("Content-Length", str(4 << 20))
            self.end_headers()
            try:
                for _ in range(64):
                    self.wfile.write(b"x" * (64 << 10))
                    self.wfile.flush()
                    time.sleep(0.02)
            except OSError:
                pass  # the client stopped the transfer
        elif path == "/movie.mkv" and os.environ.get("NORVA_WEB_MOVIE"):
            with open(os.environ["NORVA_WEB_MOVIE"], "rb") as movie:
                self.send_plain(200, movie.read(), [("Content-Type", "video/x-matroska")])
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
        pass  # clients that hang up or refuse a certificate are part of the tests


def serve(name, log_path, lock, certificate=None, key=None):
    server = Server(("127.0.0.1", 0), Handler)
    server.name, server.log_path, server.log_lock = name, log_path, lock
    if certificate:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    folder, log_path = sys.argv[1], sys.argv[2]
    make_certificates(folder)
    lock = threading.Lock()
    other = serve("other", log_path, lock)
    servers = {
        "plain": serve("plain", log_path, lock),
        "tls": serve("tls", log_path, lock, os.path.join(folder, "server.pem"), os.path.join(folder, "server.key")),
        "untrusted": serve("untrusted", log_path, lock, os.path.join(folder, "self.pem"), os.path.join(folder, "self.key")),
        "other": other,
    }
    for server in servers.values():
        server.other_port = other.server_address[1]
    peers = {name: server.server_address[1] for name, server in servers.items()}
    peers["ca"] = os.path.join(folder, "ca.pem")
    with open(os.path.join(folder, "peers.json"), "w") as f:
        json.dump(peers, f)
    print("PORT %d" % peers["plain"], flush=True)
    sys.stdin.read()
    for server in servers.values():
        server.shutdown()


if __name__ == "__main__":
    main()
