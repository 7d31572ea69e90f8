"""KWin as the Wayland compositor of a test: its X11 windowed backend shows
the output in a window of a private Xvfb, drawn by its software renderer
(QPainter), whose pointer is then KWin's seat. The screen is read from the
Xvfb; the pointer is driven with xdotool on it.

KWin is told its output's size in logical pixels (--width, --height) and
its scale (--scale), so the Xvfb holds the output at size x scale device
pixels, KWin's X window at its origin. KWin's place for a new window is its
own; the window is found on the screen by its picture, on whole device
pixels (KWin snaps windows to them).

/usr/bin/kwin_wayland carries a file capability (cap_sys_resource, for a
higher scheduling limit), and a binary that carries one cannot be executed
where the kernel denies the capability to the test (in a container, say):
a copy, which carries none, is run from the run's own folder."""

import os
import shutil
import socket
import struct
import subprocess

from processes import wait_until
from wayland_wire import split_messages
from xserver import XServer, client_environment

SOCKET = "ondavel-kwin-test"
OUTPUT_SIZE = (1280, 800)  # logical pixels
READY_TIMEOUT = 30.0
BINARY = "/usr/bin/kwin_wayland"


def installed():
    return os.path.exists(BINARY) and shutil.which("Xvfb") and shutil.which("xdotool")


def answers(path, timeout=2.0):
    """Whether a Wayland compositor answers on the socket: wl_display.sync
    (object 1, request 0, a new wl_callback 2) is answered by the
    callback's done (object 2, event 0), after any other event."""
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.settimeout(timeout)
            s.connect(path)
            s.sendall(struct.pack("=III", 1, (12 << 16) | 0, 2))
            data = b""
            while True:
                chunk = s.recv(4096)
                if not chunk:
                    return False
                messages, data = split_messages(data + chunk)
                if any(sender == 2 and opcode == 0 for sender, opcode, _ in messages):
                    return True
    except OSError:
        return False


class KWin:
    """kwin_wayland at scale `scale` (a whole or fractional number), its one
    output OUTPUT_SIZE logical pixels large, with its settings, caches and
    runtime folder in workdir."""

    def __init__(self, processes, workdir, log_dir, scale):
        self._processes = processes
        self.scale = scale
        width, height = OUTPUT_SIZE
        self.screen_size = (round(width * scale), round(height * scale))
        self.xserver = XServer(processes, workdir, log_dir, screen_size=self.screen_size)
        self.runtime_dir = os.path.join(workdir, "runtime")
        os.makedirs(self.runtime_dir, mode=0o700)
        binary = os.path.join(workdir, "kwin_wayland")
        shutil.copy(BINARY, binary)  # a copy carries no file capability
        self._log_path = os.path.join(log_dir, "kwin.log")
        self._log = open(self._log_path, "wb")
        home = os.path.join(workdir, "home")
        env = dict(self.xserver.env, XDG_RUNTIME_DIR=self.runtime_dir,
                   QT_QPA_PLATFORM="offscreen",
                   KWIN_COMPOSE="Q",  # QPainter: no OpenGL is tried first
                   XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CACHE_HOME=os.path.join(home, "cache"),
                   XDG_STATE_HOME=os.path.join(home, "state"))
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.proc = processes.start(
            [binary, "--x11-display", self.xserver.display, "--width", str(width),
             "--height", str(height), "--scale", str(scale), "--socket", SOCKET],
            env=env, stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT)
        self.env = client_environment(None)
        self.env.update(XDG_RUNTIME_DIR=self.runtime_dir, WAYLAND_DISPLAY=SOCKET)
        if not wait_until(self._ready, READY_TIMEOUT, interval=0.05):
            raise RuntimeError(f"KWin did not answer on its socket within {READY_TIMEOUT} s "
                               f"({self._log_tail()})")
        # The X pointer starts in the middle of the screen: parked in a
        # corner, where no window of the test lies.
        subprocess.run(["xdotool", "mousemove", "--sync", "1", "1"], env=self.xserver.env,
                       capture_output=True, timeout=20)

    def set_output_scale(self, scale, timeout=10.0):
        """KWin's output to another scale while it runs, as the desktop's
        display settings do it: kde_output_management_v2 (KDE's
        plasma-wayland-protocols, offered by KWin 5.27), on a connection of
        its own. Its requests by number: kde_output_management_v2
        create_configuration is 0, kde_output_configuration_v2 scale 4 and
        apply 5, its events applied 0 and failed 1."""
        def string(text):
            data = text.encode() + b"\0"
            return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)

        def message(object_id, opcode, payload=b""):
            return struct.pack("=II", object_id, (8 + len(payload)) << 16 | opcode) + payload

        registry, callback, device, management, configuration = 2, 3, 4, 5, 6
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.settimeout(timeout)
            s.connect(os.path.join(self.runtime_dir, SOCKET))
            # wl_display.get_registry, then wl_display.sync.
            s.sendall(message(1, 1, struct.pack("=I", registry))
                      + message(1, 0, struct.pack("=I", callback)))
            globals_ = {}
            data = b""

            def until(sender, opcodes):
                nonlocal data
                while True:
                    messages, data = split_messages(data)
                    for object_id, opcode, args in messages:
                        if object_id == registry and opcode == 0:  # wl_registry.global
                            name, length = struct.unpack_from("=II", args)
                            interface = args[8:8 + length - 1].decode()
                            at = 8 + length + (-length % 4)
                            globals_[interface] = (name, struct.unpack_from("=I", args, at)[0])
                        elif object_id == sender and opcode in opcodes:
                            return opcode
                    chunk = s.recv(65536)
                    if not chunk:
                        raise RuntimeError("KWin closed the connection of the scale's change")
                    data += chunk

            until(callback, (0,))
            for interface, new_id in (("kde_output_device_v2", device),
                                      ("kde_output_management_v2", management)):
                if interface not in globals_:
                    raise RuntimeError(f"KWin offers no {interface}")
                name, version = globals_[interface]
                s.sendall(message(registry, 0, struct.pack("=I", name) + string(interface)
                                  + struct.pack("=II", min(version, 2), new_id)))
            s.sendall(message(management, 0, struct.pack("=I", configuration))
                      + message(configuration, 4, struct.pack("=Ii", device, round(scale * 256)))
                      + message(configuration, 5))
            if until(configuration, (0, 1)) != 0:
                raise RuntimeError(f"KWin refused the output scale {scale}")
        self.scale = scale

    def _ready(self):
        if self.proc.poll() is not None:
            raise RuntimeError(f"KWin ended with {self.proc.returncode} ({self._log_tail()})")
        return answers(os.path.join(self.runtime_dir, SOCKET))

    def _log_tail(self):
        self._log.flush()
        with open(self._log_path, "rb") as f:
            return "kwin.log: " + (f.read()[-1500:].decode(errors="replace").strip() or "empty")

    def screen(self):
        return self.xserver.screen()

    def close(self):
        self._processes.stop(self.proc)
        self._log.close()
        self.xserver.close()


def find_picture(screen, picture):
    """The device pixel where picture (as shown, in device pixels) lies
    whole on the screen (an XwdScreen), or None. Its row of most colours
    is looked for first, then the whole is compared there."""
    whole = screen.crop(0, 0, screen.width, screen.height)
    row_bytes = 3 * picture.width
    rows = [picture.rgb[y * row_bytes:(y + 1) * row_bytes] for y in range(picture.height)]
    key = max(range(len(rows)),
              key=lambda y: len({rows[y][i:i + 3] for i in range(0, row_bytes, 3)}))
    screen_row_bytes = 3 * screen.width
    for y in range(key, screen.height - (picture.height - key) + 1):
        line = whole.rgb[y * screen_row_bytes:(y + 1) * screen_row_bytes]
        at = line.find(rows[key])
        while at >= 0:
            if at % 3 == 0:
                left, top = at // 3, y - key
                if screen.crop(left, top, picture.width, picture.height) == picture:
                    return left, top
            at = line.find(rows[key], at + 1)
    return None


class KWinWindow:
    """The program's window on KWin's output: its client area's top-left
    device pixel on the screen, each client pixel a block of `block` x
    `block` device pixels (N, the whole part of KWin's scale); handled with
    the X pointer of KWin's seat."""

    def __init__(self, kwin, origin, block):
        self._kwin = kwin
        self.origin = origin
        self.block = block

    def to_screen(self, x, y):
        """A client pixel as the device pixel at its block's top left."""
        n = self.block
        return (self.origin[0] + n * x, self.origin[1] + n * y)

    def xdotool(self, *commands):
        """The commands, then the pointer parked in the screen's corner,
        outside the window."""
        argv = ["xdotool", *map(str, commands), "mousemove", "--sync", "1", "1"]
        done = subprocess.run(argv, env=self._kwin.xserver.env, capture_output=True, text=True,
                              timeout=20)
        if done.returncode != 0:
            raise RuntimeError(f"xdotool failed: {done.stderr.strip()}")
