#!/usr/bin/env python3
"""Prints an XDG activation token from the Wayland compositor, as a launcher gets one for the
program it starts (xdg_activation_v1.get_activation_token, then commit). Speaks the Wayland wire
protocol itself: no Wayland library for Python is needed.
Usage: activation-token.py [APP_ID]   (WAYLAND_DISPLAY names the compositor's socket)"""
import os
import socket
import struct
import sys


def message(obj, opcode, payload=b""):
    return struct.pack("=II", obj, ((8 + len(payload)) << 16) | opcode) + payload


def string(text):
    data = text.encode() + b"\0"
    return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)


def read_string(payload, at):
    (length,) = struct.unpack_from("=I", payload, at)
    text = payload[at + 4:at + 4 + length - 1].decode()
    return text, at + 4 + length + (-length % 4)


def events(sock):
    buffer = b""
    while True:
        while len(buffer) >= 8:
            obj, word = struct.unpack_from("=II", buffer)
            size = word >> 16
            if len(buffer) < size:
                break
            yield obj, word & 0xFFFF, buffer[8:size]
            buffer = buffer[size:]
        chunk = sock.recv(4096)
        if not chunk:
            raise SystemExit("the compositor closed the connection")
        buffer += chunk


def main():
    display = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
    if not display.startswith("/"):
        display = os.path.join(os.environ["XDG_RUNTIME_DIR"], display)
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    sock.connect(display)
    # wl_display (1): get_registry as 2, then sync as 3 to know when every global was told.
    sock.sendall(message(1, 1, struct.pack("=I", 2)) + message(1, 0, struct.pack("=I", 3)))
    activation = None
    stream = events(sock)
    for obj, opcode, payload in stream:
        if obj == 1 and opcode == 0:
            raise SystemExit("protocol error: " + read_string(payload, 8)[0])
        if obj == 2 and opcode == 0:  # wl_registry.global(name, interface, version)
            (name,) = struct.unpack_from("=I", payload)
            interface, at = read_string(payload, 4)
            if interface == "xdg_activation_v1":
                activation = name
        if obj == 3 and opcode == 0:  # wl_callback.done
            break
    if activation is None:
        raise SystemExit("the compositor has no xdg_activation_v1")
    # wl_registry.bind as 4; xdg_activation_v1.get_activation_token as 5; token: app id, commit.
    bind = struct.pack("=I", activation) + string("xdg_activation_v1") + struct.pack("=II", 1, 4)
    requests = message(2, 0, bind) + message(4, 1, struct.pack("=I", 5))
    if len(sys.argv) > 1:
        requests += message(5, 1, string(sys.argv[1]))
    sock.sendall(requests + message(5, 3))
    for obj, opcode, payload in stream:
        if obj == 1 and opcode == 0:
            raise SystemExit("protocol error: " + read_string(payload, 8)[0])
        if obj == 5 and opcode == 0:  # xdg_activation_token_v1.done(token)
            print(read_string(payload, 0)[0])
            return


main()
