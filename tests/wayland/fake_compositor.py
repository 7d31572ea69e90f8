"""Compositors that fail a client in the ways a real one can, for the
program's window to meet without weston: each listens on a Unix socket in a
runtime folder of its own, from a thread, until closed.

- FrozenCompositor accepts the connection and never answers (a compositor
  that hangs).
- FakeCompositor speaks as much of the Wayland wire protocol as gets a
  client to its window: wl_display.get_registry answered with the globals
  given, wl_display.sync with wl_callback.done, a bound wl_shm with the
  formats given (every compositor has ARGB8888 and XRGB8888), a bind above a global's version
  refused with a protocol error (as libwayland-server refuses it), and
  every other request passed over in silence. So it never configures a
  window: a compositor that answers round trips but never shows one.

The wire format: each message is the object's id (32 bits), then the
message's size in bytes (its upper 16 bits, header included) and opcode
(its lower 16), then the arguments, each 32 bits; a string is its length
with the NUL, then its bytes padded to 32 bits. All in the machine's byte
order. File descriptors come beside the bytes, and are closed here."""

import array
import os
import socket
import struct
import threading

from wayland_wire import split_messages

# The core globals a window on libdecor binds, at the versions Debian 12's
# weston offers them.
WINDOW_GLOBALS = (("wl_compositor", 4), ("wl_subcompositor", 1), ("wl_shm", 1),
                  ("xdg_wm_base", 1), ("wl_seat", 7), ("wl_output", 3))
SHM_FORMATS = (0, 1)  # ARGB8888, XRGB8888

_DISPLAY = 1
_INVALID_OBJECT = 0  # wl_display.error's code for a refused bind


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)


def _message(object_id, opcode, payload):
    return struct.pack("=II", object_id, (8 + len(payload)) << 16 | opcode) + payload


class _Listener:
    """A socket at runtime_dir/name, each connection served by a thread of
    its own until close()."""

    def __init__(self, runtime_dir, name):
        self.name = name
        self.path = os.path.join(runtime_dir, name)
        self.connections = 0
        self._server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._server.bind(self.path)
        self._server.listen(8)
        self._clients = []
        self._closed = False
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self._server.accept()
            except OSError:
                return
            self.connections += 1
            self._clients.append(client)
            threading.Thread(target=self.serve, args=(client,), daemon=True).start()

    def serve(self, client):
        raise NotImplementedError

    def close(self):
        self._closed = True
        self._server.close()
        for client in self._clients:
            try:
                client.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            client.close()
        os.unlink(self.path)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


class FrozenCompositor(_Listener):
    """Accepts and reads nothing, answers nothing."""

    def serve(self, client):
        pass


class FakeCompositor(_Listener):
    """Answers the registry and round trips with the globals given, as
    (interface, version) pairs, and a bound wl_shm with its formats, and
    nothing else. Records every interface bound, with the version asked
    for, in `bound`, and the protocol error it sent, if any, in `refused`."""

    def __init__(self, runtime_dir, name, globals_=WINDOW_GLOBALS, shm_formats=SHM_FORMATS):
        self.globals = list(globals_)
        self.shm_formats = shm_formats
        self.bound = []
        self.refused = None
        super().__init__(runtime_dir, name)

    def serve(self, client):
        registries = set()
        buffer = b""
        while True:
            fds = array.array("i")
            try:
                data, ancillary, _, _ = client.recvmsg(4096, socket.CMSG_SPACE(28 * fds.itemsize))
            except OSError:
                return
            for level, kind, payload in ancillary:
                if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
                    fds.frombytes(payload[:len(payload) - len(payload) % fds.itemsize])
            for fd in fds:
                os.close(fd)
            if not data:
                return
            messages, buffer = split_messages(buffer + data)
            for object_id, opcode, args in messages:
                reply, hang_up = self._answer(registries, object_id, opcode, args)
                try:
                    client.sendall(reply)
                except OSError:
                    return
                if hang_up:
                    client.shutdown(socket.SHUT_RDWR)
                    return

    def _answer(self, registries, object_id, opcode, args):
        """The bytes to send for one request, and whether to hang up after
        them (a protocol error)."""
        if object_id == _DISPLAY and opcode == 0:  # sync(callback)
            (callback,) = struct.unpack_from("=I", args)
            return (_message(callback, 0, struct.pack("=I", 0))  # wl_callback.done
                    + _message(_DISPLAY, 1, struct.pack("=I", callback)), False)  # delete_id
        if object_id == _DISPLAY and opcode == 1:  # get_registry(registry)
            (registry,) = struct.unpack_from("=I", args)
            registries.add(registry)
            return b"".join(_message(registry, 0, struct.pack("=I", name) + _string(interface)
                                     + struct.pack("=I", version))
                            for name, (interface, version) in enumerate(self.globals, 1)), False
        if object_id in registries and opcode == 0:  # bind(name, interface, version, id)
            name, length = struct.unpack_from("=II", args)
            interface = args[8:8 + length - 1].decode()
            offset = 8 + length + (-length % 4)
            (version,) = struct.unpack_from("=I", args, offset)
            (new_id,) = struct.unpack_from("=I", args, offset + 4)
            self.bound.append((interface, version))
            offered = self.globals[name - 1][1] if 0 < name <= len(self.globals) else 0
            if version > offered:
                self.refused = (f"invalid version for global {interface} ({name}): "
                                f"have {offered}, wanted {version}")
                return _message(_DISPLAY, 0, struct.pack("=II", object_id, _INVALID_OBJECT)
                                + _string(self.refused)), True
            if interface == "wl_shm":  # wl_shm.format, each
                return b"".join(_message(new_id, 0, struct.pack("=I", f))
                                for f in self.shm_formats), False
        return b"", False
