#!/usr/bin/env python3
"""A Wayland compositor that answers "the client draws the frame": a proxy in front of a real
compositor that passes every message on unchanged, except xdg-decoration's answer, whose mode
it turns to client-side. A program that obeys the answer draws its own frame there.

    client_frames_proxy.py UPSTREAM_SOCKET LISTEN_SOCKET

It prints "ready" once it listens; each client gets a connection of its own upstream.
"""

import array
import os
import select
import socket
import struct
import sys
import threading

DISPLAY_ID = 1
GET_REGISTRY = 1         # wl_display.get_registry(new_id)
DELETE_ID = 1            # wl_display.delete_id(id), from the compositor
BIND = 0                 # wl_registry.bind(name, interface, version, new_id)
GET_DECORATION = 1       # zxdg_decoration_manager_v1.get_toplevel_decoration(new_id, toplevel)
CONFIGURE = 0            # zxdg_toplevel_decoration_v1.configure(mode)
CLIENT_SIDE, SERVER_SIDE = 1, 2
MAX_FDS = 28


class Connection:
    """One client and its own connection upstream, and which of their objects are the
    decoration manager and the toplevels' decorations."""

    def __init__(self, client, upstream):
        self.client, self.upstream = client, upstream
        self.registries, self.managers, self.decorations = set(), set(), set()

    def from_client(self, message):
        target, opcode = struct.unpack_from("<IH", message, 0)
        if target == DISPLAY_ID and opcode == GET_REGISTRY:
            self.registries.add(struct.unpack_from("<I", message, 8)[0])
        elif target in self.registries and opcode == BIND:
            length = struct.unpack_from("<I", message, 12)[0]
            interface = message[16:16 + length - 1].decode(errors="replace")
            at = 16 + (length + 3) // 4 * 4 + 4
            if interface == "zxdg_decoration_manager_v1":
                self.managers.add(struct.unpack_from("<I", message, at)[0])
        elif target in self.managers and opcode == GET_DECORATION:
            self.decorations.add(struct.unpack_from("<I", message, 8)[0])
        return message

    def from_compositor(self, message):
        target, opcode = struct.unpack_from("<IH", message, 0)
        if target == DISPLAY_ID and opcode == DELETE_ID:
            gone = struct.unpack_from("<I", message, 8)[0]
            for known in (self.registries, self.managers, self.decorations):
                known.discard(gone)
        elif target in self.decorations and opcode == CONFIGURE:
            message = bytearray(message)
            struct.pack_into("<I", message, 8, CLIENT_SIDE)
        return bytes(message)


def relay(source, sink, change, connection):
    """Whole messages from source to sink, each through change, with the descriptors they
    carry; until either end closes."""
    pending = b""
    try:
        while True:
            data, ancillary, _, _ = source.recvmsg(65536, socket.CMSG_SPACE(MAX_FDS * 4))
            if not data:
                break
            fds = array.array("i")
            for level, kind, payload in ancillary:
                if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
                    fds.frombytes(payload[:len(payload) - len(payload) % 4])
            pending += data
            out = b""
            while len(pending) >= 8:
                size = struct.unpack_from("<I", pending, 4)[0] >> 16
                if size < 8 or len(pending) < size:
                    break
                out += change(pending[:size])
                pending = pending[size:]
            sent = [(socket.SOL_SOCKET, socket.SCM_RIGHTS, fds.tobytes())] if fds else []
            sink.sendmsg([out], sent)
            for fd in fds:
                os.close(fd)
    except OSError:
        pass
    finally:
        for end in (connection.client, connection.upstream):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def serve(upstream_path, listen_path):
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(listen_path)
    os.chmod(listen_path, 0o777)
    listener.listen(8)
    print("ready", flush=True)
    while True:
        readable, _, _ = select.select([listener, sys.stdin], [], [])
        if sys.stdin in readable and not os.read(sys.stdin.fileno(), 1):
            return  # the test closed our standard input: the end
        if listener in readable:
            client, _ = listener.accept()
            upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            upstream.connect(upstream_path)
            connection = Connection(client, upstream)
            for source, sink, change in ((client, upstream, connection.from_client),
                                         (upstream, client, connection.from_compositor)):
                threading.Thread(target=relay, args=(source, sink, change, connection),
                                 daemon=True).start()


if __name__ == "__main__":
    serve(sys.argv[1], sys.argv[2])
