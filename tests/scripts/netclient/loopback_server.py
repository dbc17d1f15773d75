#!/usr/bin/env python3
"""A loopback multiplayer server for the client's transport tests: TCP frames,
the UDP handshake and the HTTP polling tunnel on 127.0.0.1 with free ports. It
reads the client's protocol table. The test drives it through stdin lines and
reads what it saw on stdout:
  out: "ports TCP UDP HTTP", "tcp-connect", "tcp-close", "tcp-frame HEADER PAYLOAD",
       "udp-frame PAYLOAD", "tunnel-connect", "tunnel-frame HEADER PAYLOAD", "tunnel-poll"
  in:  "send HEX", "sendsplit HEX OFFSET", "close", "refuse", "tunnel HEX", "udp-send HEX",
       "udp-answer on|off", "tunnel-stall on|off", "tunnel-error", "quit"
Every wait is bounded; the server ends when stdin closes."""
import asyncio
import base64
import os
import struct
import sys
import urllib.parse
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mpcodec as mc  # noqa: E402

TABLE = mc.read_table(sys.argv[1])
MAX_FRAME = 16 * 1024 * 1024


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def parse_frames(buf):
    """Whole frames at the front of buf: [(header, payload)], rest."""
    frames = []
    while buf:
        header = buf[0]
        width = 4 if header & 0x08 else 2
        if len(buf) < 1 + width:
            break
        length = struct.unpack(">i" if width == 4 else ">H", buf[1:1 + width])[0]
        if length < 0 or length > MAX_FRAME:
            raise ValueError("bad length")
        if len(buf) < 1 + width + length:
            break
        payload = buf[1 + width:1 + width + length]
        if header & 0x20:
            payload = zlib.decompress(payload)
        frames.append((header, payload))
        buf = buf[1 + width + length:]
    return frames, buf


def frame(payload, header=0x80):
    return bytes([header]) + struct.pack(">h", len(payload)) + payload


class Server:
    def __init__(self):
        self.writer = None
        self.tcp_server = None
        self.udp = None
        self.udp_peer = None
        self.udp_answer = True
        self.tunnel_queue = bytearray()
        self.tunnel_stall = False
        self.tunnel_error = False
        self.sessions = 0

    async def on_tcp(self, reader, writer):
        if self.writer is not None:
            self.writer.close()
        self.writer = writer
        say("tcp-connect")
        buf = b""
        try:
            while True:
                chunk = await reader.read(65536)
                if not chunk:
                    break
                buf += chunk
                frames, buf = parse_frames(buf)
                for header, payload in frames:
                    say("tcp-frame %02x %s" % (header, payload.hex()))
        except (ConnectionError, ValueError):
            pass
        if self.writer is writer:
            self.writer = None
        writer.close()
        say("tcp-close")

    def udp_datagram(self, data, addr):
        self.udp_peer = addr
        frames, _ = parse_frames(data)
        for header, payload in frames:
            say("udp-frame %s" % payload.hex())
            entries = dict(mc.decode(payload))
            if TABLE["UdpHandshakeKey"] in entries and self.udp_answer:
                answer = mc.encode_object([(TABLE["UdpHandshakeKey"], (mc.BYTE, 1))])
                self.udp.sendto(frame(answer), addr)

    async def on_http(self, reader, writer):
        try:
            head = await asyncio.wait_for(reader.readuntil(b"\r\n\r\n"), 10)
            length = 0
            for line in head.decode().split("\r\n"):
                if line.lower().startswith("content-length:"):
                    length = int(line.split(":")[1])
            body = await asyncio.wait_for(reader.readexactly(length + 1), 10)
            text = urllib.parse.unquote_plus(body[:length].decode().split("=", 1)[1])
            session, command, data = text.split("|")
            if self.tunnel_stall:
                await asyncio.sleep(30)
                return
            if self.tunnel_error:
                self.tunnel_error = False
                answer = "%s|x" % TABLE["TunnelErrorCommand"]
            elif command == TABLE["TunnelConnectCommand"]:
                self.sessions += 1
                say("tunnel-connect")
                answer = "%s|session%d" % (command, self.sessions)
            elif command == TABLE["TunnelPollCommand"]:
                say("tunnel-poll")
                waiting = bytes(self.tunnel_queue)
                self.tunnel_queue.clear()
                answer = "%s|%s" % (command, base64.b64encode(waiting).decode() if waiting else TABLE["TunnelNullMarker"])
            elif command == TABLE["TunnelDataCommand"]:
                frames, _ = parse_frames(base64.b64decode(data))
                for header, payload in frames:
                    say("tunnel-frame %02x %s" % (header, payload.hex()))
                answer = "%s|%s" % (command, TABLE["TunnelNullMarker"])
            else:
                answer = "unknown|x"
            writer.write(b"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + answer.encode() + b"  ")
            await writer.drain()
        except (asyncio.TimeoutError, asyncio.IncompleteReadError, ConnectionError, ValueError):
            pass
        finally:
            writer.close()

    async def control(self):
        loop = asyncio.get_running_loop()
        reader = asyncio.StreamReader()
        await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
        while True:
            line = (await reader.readline()).decode().strip()
            if not line or line == "quit":
                return
            cmd, _, arg = line.partition(" ")
            if cmd == "send" and self.writer:
                self.writer.write(bytes.fromhex(arg))
                await self.writer.drain()
            elif cmd == "sendsplit" and self.writer:
                data, offset = arg.split()
                data, offset = bytes.fromhex(data), int(offset)
                self.writer.write(data[:offset])
                await self.writer.drain()
                await asyncio.sleep(0.02)
                self.writer.write(data[offset:])
                await self.writer.drain()
            elif cmd == "close" and self.writer:
                self.writer.close()
            elif cmd == "refuse":
                self.tcp_server.close()
                await self.tcp_server.wait_closed()
            elif cmd == "udp-send" and self.udp_peer:
                self.udp.sendto(bytes.fromhex(arg), self.udp_peer)
            elif cmd == "tunnel":
                self.tunnel_queue += bytes.fromhex(arg)
            elif cmd == "udp-answer":
                self.udp_answer = arg == "on"
            elif cmd == "tunnel-stall":
                self.tunnel_stall = arg == "on"
            elif cmd == "tunnel-error":
                self.tunnel_error = True
            say("done " + cmd)

    async def main(self):
        self.tcp_server = await asyncio.start_server(self.on_tcp, "127.0.0.1", 0)
        http = await asyncio.start_server(self.on_http, "127.0.0.1", 0)
        server = self

        class Udp(asyncio.DatagramProtocol):
            def datagram_received(self, data, addr):
                try:
                    server.udp_datagram(data, addr)
                except Exception as e:  # a bad datagram must not end the server
                    say("udp-bad %s" % e)

        loop = asyncio.get_running_loop()
        self.udp, _ = await loop.create_datagram_endpoint(Udp, local_addr=("127.0.0.1", 0))
        say("ports %d %d %d" % (self.tcp_server.sockets[0].getsockname()[1],
                                self.udp.get_extra_info("sockname")[1],
                                http.sockets[0].getsockname()[1]))
        await self.control()


if __name__ == "__main__":
    asyncio.run(Server().main())
