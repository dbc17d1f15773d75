#!/usr/bin/env python3
"""A loopback multiplayer server for the client's transport tests: TCP frames,
the UDP handshake and the HTTP polling tunnel on 127.0.0.1 with free ports. It
reads the client's protocol table. The test drives it through stdin lines and
reads what it saw on stdout:
  out: "ports TCP UDP HTTP", "tcp-connect", "tcp-close", "tcp-frame HEADER PAYLOAD",
       "udp-frame PAYLOAD", "tunnel-connect", "tunnel-frame HEADER PAYLOAD", "tunnel-poll"
  in:  "send HEX", "sendsplit HEX OFFSET", "close", "refuse", "tunnel HEX", "udp-send HEX",
       "udp-answer on|off", "tunnel-stall on|off", "tunnel-error", "game on", "quit"
With "game on" the server also answers the client's requests like a game server
(handshake, login, rooms, variables, messages, buddies, extension calls, logout) from the
table in GameServer, and reports each as "game ACTION ..." on stdout. Given the game's
protocol table as a second argument it also knows the game's commands: the keep-alive
("game keepalive", no answer) and replies carrying the request's status entry, with
"game-status TEXT" (the next reply's status) and "game-id byte|short|int|long|text|none"
(how the next replies carry the request id).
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
GAME = mc.read_table(sys.argv[2]) if len(sys.argv) > 2 else None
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


class GameServer:
    """Scripted answers to the client's requests; errors for the scripted cases."""
    T = TABLE

    def __init__(self):
        self.rooms = {}
        self.next_room = 1
        self.user = None
        self.status = None
        self.id_width = "text"

    def game_params(self, params):
        """The echoed parameters with the game's status entry and the id as asked."""
        G = GAME
        entries = [e for e in params if e[0] != G["RequestIdKey"]]
        sent = dict(params).get(G["RequestIdKey"])
        if sent is not None and self.id_width != "none":
            rid = int(sent[1])
            width = {"byte": mc.BYTE, "short": mc.SHORT, "int": mc.INT, "long": mc.LONG}.get(self.id_width)
            entries.append((G["RequestIdKey"], (width, rid) if width else (mc.UTF, str(rid))))
        status, self.status = self.status or G["SuccessStatus"], None
        return [e for e in entries if e[0] != G["StatusKey"]] + [(G["StatusKey"], (mc.UTF, status))]

    @staticmethod
    def transport(controller, action, entries):
        T = GameServer.T
        return mc.encode_object([(T["ControllerIdKey"], (mc.BYTE, controller)),
                                 (T["ActionIdKey"], (mc.SHORT, action)),
                                 (T["ParametersKey"], (mc.OBJECT, entries))])

    def room_array(self, room):
        return [(mc.INT, room["id"]), (mc.UTF, room["name"]), (mc.UTF, room["group"]), (mc.BOOL, room["game"]),
                (mc.BOOL, False), (mc.BOOL, False), (mc.SHORT, 1), (mc.SHORT, room["max"]),
                (mc.ARRAY, room["vars"]), (mc.SHORT, 0), (mc.SHORT, 0)]

    def user_array(self):
        return [(mc.INT, self.user[0]), (mc.UTF, self.user[1]), (mc.SHORT, 0), (mc.SHORT, 1), (mc.ARRAY, [])]

    def error(self, action, code, params):
        T = self.T
        return [self.transport(0, action, [(T["ErrorCodeKey"], (mc.SHORT, code)),
                                           (T["ErrorParamsKey"], (mc.UTF_A, params))])]

    def answer(self, payload):
        """The frames' payloads that answer one request."""
        T = self.T
        top = dict(mc.decode(payload))
        controller = top[T["ControllerIdKey"]][1]
        action = top[T["ActionIdKey"]][1]
        p = dict(top[T["ParametersKey"]][1]) if T["ParametersKey"] in top else {}
        val = lambda key, default=None: p[key][1] if key in p else default
        if controller == T["ExtensionControllerId"]:
            if GAME and val(T["CommandKey"]) == GAME["KeepAliveCommand"]:
                say("game keepalive")
                return []
            say("game extension %s" % val(T["CommandKey"]))
            params = list(val(T["ParamObjectKey"], [])) + [("ok", (mc.BOOL, True))]
            if GAME:
                params = self.game_params(params)
            return [self.transport(1, 13, [(T["CommandKey"], (mc.UTF, val(T["CommandKey"]))),
                                           (T["ParamObjectKey"], (mc.OBJECT, params)),
                                           (T["RoomKey"], (mc.INT, val(T["RoomKey"], -1)))])]
        if action == 0:
            say("game handshake %s" % ("reconnect" if T["HandshakeReconnectionTokenKey"] in p else "new"))
            return [self.transport(0, 0, [(T["SessionTokenKey"], (mc.UTF, "session-42")),
                                          (T["HandshakeCompressionKey"], (mc.INT, 1024)),
                                          (T["SizeKey"], (mc.INT, 100000))])]
        if action == 1:
            name, zone = val(T["LoginUserNameKey"]), val(T["ZoneKey"])
            say("game login %s %s" % (name, val(T["LoginPasswordKey"])))
            if name == "refused":
                return self.error(1, 2, [name])
            self.user = (7, name)
            return [self.transport(0, 1, [(T["ZoneKey"], (mc.UTF, zone)), (T["LoginUserIdKey"], (mc.INT, 7)),
                                          (T["LoginUserNameKey"], (mc.UTF, name)),
                                          (T["LoginPrivilegeKey"], (mc.SHORT, 0)),
                                          (T["LoginReconnectionKey"], (mc.SHORT, 0)),
                                          (T["ListKey"], (mc.ARRAY, [])),
                                          (T["ParamObjectKey"], (mc.OBJECT, []))])]
        if action == 2:
            say("game logout")
            return [self.transport(0, 2, [(T["ZoneKey"], (mc.UTF, "lobby"))])]
        if action == 6:
            room = {"id": self.next_room, "name": val(T["NameKey"]), "group": val(T["GroupKey"]),
                    "game": val(T["CreateRoomIsGameKey"]), "max": val(T["SizeKey"]), "vars": []}
            self.next_room += 1
            self.rooms[room["id"]] = room
            say("game create-room %s" % room["name"])
            frames = [self.transport(0, 6, [(T["RoomKey"], (mc.ARRAY, self.room_array(room)))])]
            if val(T["CreateRoomAutoJoinKey"]):
                frames.append(self.join(room))
            return frames
        if action == 4:
            room = self.rooms.get(val(T["IdKey"], -1))
            if room is None:
                room = next((r for r in self.rooms.values() if r["name"] == val(T["NameKey"])), None)
            if room is None:
                say("game join-error")
                return self.error(4, 22, [])
            return [self.join(room)]
        if action == 11:
            room_id = val(T["RoomKey"])
            say("game room-variables %d" % room_id)
            return [self.transport(0, 11, [(T["RoomKey"], (mc.INT, room_id)),
                                           (T["VariableListKey"], (mc.ARRAY, val(T["VariableListKey"])))])]
        if action == 12:
            say("game user-variables")
            return [self.transport(0, 12, [(T["UserKey"], (mc.INT, self.user[0])),
                                           (T["VariableListKey"], (mc.ARRAY, val(T["VariableListKey"])))])]
        if action == 7:
            say("game message %s" % val(T["MessageKey"]))
            return [self.transport(0, 7, [(T["MessageTypeKey"], (mc.BYTE, 0)),
                                          (T["RoomKey"], (mc.INT, val(T["RoomKey"]))),
                                          (T["UserKey"], (mc.INT, val(T["UserKey"]))),
                                          (T["MessageKey"], (mc.UTF, val(T["MessageKey"])))])]
        if action == 29:
            return [self.transport(0, 29, [])]
        if action == 200:
            say("game buddy-list")
            online = [(mc.UTF, T["BuddyOnlineVariableName"]), (mc.BYTE, 1), (mc.BOOL, True)]
            return [self.transport(0, 200, [(T["BuddyListKey"], (mc.ARRAY, [(mc.ARRAY, self.buddy_array(40, "cy"))])),
                                            (T["MaxVariablesKey"], (mc.ARRAY, [(mc.ARRAY, online)])),
                                            (T["BuddyStateKey"], (mc.UTF_A, ["Available", "Away"]))])]
        if action == 201:
            name = val(T["BuddyNameKey"])
            say("game add-buddy %s" % name)
            if name == self.user[1]:
                return self.error(201, 37, ["1"])
            return [self.transport(0, 201, [(T["AddBuddyKey"], (mc.ARRAY, self.buddy_array(41, name)))])]
        say("game action %d" % action)
        return []

    @staticmethod
    def buddy_array(buddy_id, name):
        return [(mc.INT, buddy_id), (mc.UTF, name), (mc.BOOL, False), (mc.ARRAY, [])]

    def join(self, room):
        T = self.T
        say("game join %s" % room["name"])
        return self.transport(0, 4, [(T["RoomKey"], (mc.ARRAY, self.room_array(room))),
                                     (T["JoinRoomUserListKey"], (mc.ARRAY, [(mc.ARRAY, self.user_array())]))])


class Server:
    def __init__(self):
        self.game = None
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
                    if self.game:
                        for answer in self.game.answer(payload):
                            writer.write(frame(answer))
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
                    if self.game:
                        for answer in self.game.answer(payload):
                            self.tunnel_queue += frame(answer)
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
            elif cmd == "game":
                self.game = GameServer() if arg == "on" else None
            elif cmd == "game-status" and self.game:
                self.game.status = arg
            elif cmd == "game-id" and self.game:
                self.game.id_width = arg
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
