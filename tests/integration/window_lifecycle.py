#!/usr/bin/env python3
"""The real window's life: shown once the page is ready at 380x700, its drag
strip moves it, a close request only hides it, a second launch shows it again; started with --hidden it stays
hidden until a second launch; with no display at all it says so and fails.

Run inside `xvfb-run -a dbus-run-session`. There is no window manager under
Xvfb, so the close request (WM_DELETE_WINDOW) is sent with Xlib directly."""

import argparse
import ctypes
import os
import subprocess
import sys
import tempfile
import time

X11 = ctypes.cdll.LoadLibrary("libX11.so.6")
X11.XOpenDisplay.restype = ctypes.c_void_p
X11.XOpenDisplay.argtypes = [ctypes.c_char_p]
X11.XInternAtom.restype = ctypes.c_ulong
X11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
X11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                           ctypes.c_void_p]
X11.XFlush.argtypes = [ctypes.c_void_p]
X11.XCloseDisplay.argtypes = [ctypes.c_void_p]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                ("padding", ctypes.c_long * 24)]


def request_close(window):
    display = X11.XOpenDisplay(None)
    assert display, "cannot open the X display"
    event = ClientMessage()
    event.type = 33  # ClientMessage
    event.window = window
    event.message_type = X11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.format = 32
    event.data[0] = X11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.data[1] = 0  # CurrentTime
    X11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    X11.XFlush(display)
    X11.XCloseDisplay(display)


def visible_windows(pid):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid),
                            "--name", "^Zevra$"], capture_output=True, text=True)
    return [int(w) for w in found.stdout.split()]


def all_windows(pid):
    found = subprocess.run(["xdotool", "search", "--pid", str(pid), "--name", "^Zevra$"],
                           capture_output=True, text=True)
    return [int(w) for w in found.stdout.split()]


def geometry(window):
    found = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)],
                           capture_output=True, text=True, check=True)
    values = dict(line.split("=", 1) for line in found.stdout.split())
    return {key: int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT")}


def window_icon(window):
    found = subprocess.run(["xprop", "-id", str(window), "_NET_WM_ICON"],
                           capture_output=True, text=True, check=True)
    return found.stdout


def press_and_move(x, y, dx, dy):
    def xdotool(*args):
        subprocess.run(["xdotool", *map(str, args)], check=True)
        time.sleep(0.2)
    xdotool("mousemove", x, y)
    xdotool("mousedown", 1)
    xdotool("mousemove", x + dx // 2, y + dy // 2)
    xdotool("mousemove", x + dx, y + dy)
    xdotool("mouseup", 1)


def wait_until(condition, what, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.1)
    raise AssertionError(f"timed out waiting until {what}")


def stays(condition, what, seconds=3):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        assert condition(), f"no longer {what}"
        time.sleep(0.1)


class RunningApp:
    def __init__(self, app, env, args):
        self.app, self.env = app, env
        self.process = subprocess.Popen([app, *args], env=env)

    def second_launch(self, args, env=None):
        rc = subprocess.run([self.app, *args], env=env or self.env, timeout=30).returncode
        assert rc == 0, f"the second launch ended with {rc}"
        assert self.process.poll() is None, "the first instance ended"

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def take_picture(window):
    """Leaves window.png in the test's folder: the blank page under its drag
    strip in the ground colour, for people to look at."""
    time.sleep(1)  # let the page paint
    subprocess.run(["import", "-window", str(window), os.path.join(os.getcwd(), "window.png")],
                   check=True, timeout=30)


def normal_launch(app, env):
    running = RunningApp(app, env, [])
    pid = running.process.pid
    try:
        wait_until(lambda: visible_windows(pid), "the window is shown after ready")
        window = visible_windows(pid)[0]
        start = geometry(window)
        assert (start["WIDTH"], start["HEIGHT"]) == (380, 700), start
        assert "Icon (32 x 32)" in window_icon(window), "the window has no 32x32 icon"
        take_picture(window)

        # A press below the drag strip leaves the window where it is; a press
        # on the strip moves it with the pointer.
        press_and_move(start["X"] + 100, start["Y"] + 300, 60, 40)
        assert geometry(window) == start, "a press on the page moved the window"
        press_and_move(start["X"] + 100, start["Y"] + 10, 60, 40)
        wait_until(lambda: (geometry(window)["X"], geometry(window)["Y"]) ==
                   (start["X"] + 60, start["Y"] + 40), "the drag strip moved the window", 5)

        request_close(window)
        wait_until(lambda: not visible_windows(pid), "the close request hid the window")
        assert window in all_windows(pid), "the window was destroyed instead of hidden"
        assert running.process.poll() is None, "closing the window ended the app"

        # The second launch needs no display of its own: it hands over to the
        # running app, which shows its window.
        running.second_launch(["--hidden"], without_display(env))
        wait_until(lambda: visible_windows(pid), "a second launch showed the window")
    finally:
        running.stop()


def bus_name_owned(name):
    found = subprocess.run(["dbus-send", "--session", "--print-reply",
                            "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
                           capture_output=True, text=True, check=True)
    return "boolean true" in found.stdout


def without_display(env):
    return {key: value for key, value in env.items()
            if key not in ("DISPLAY", "WAYLAND_DISPLAY")}


def no_display_launch(app, env):
    """With no display and no running app to hand over to, the app says what is
    missing in one line and fails."""
    wait_until(lambda: not bus_name_owned("app.zevra.desktop"), "the last app left the bus")
    for display in ({}, {"DISPLAY": "", "WAYLAND_DISPLAY": ""}):
        ended = subprocess.run([app], env={**without_display(env), **display},
                               capture_output=True, text=True, timeout=30)
        assert ended.returncode != 0, "started without a display"
        assert ended.stderr == ("zevra: no graphical session "
                                "(DISPLAY and WAYLAND_DISPLAY are not set)\n"), ended.stderr


def hidden_launch(app, env):
    running = RunningApp(app, env, ["--hidden"])
    pid = running.process.pid
    try:
        wait_until(lambda: all_windows(pid), "the hidden window exists")
        stays(lambda: not visible_windows(pid), "hidden after start-up")
        running.second_launch([])
        wait_until(lambda: visible_windows(pid), "a second launch showed the window")
    finally:
        running.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    app = os.path.abspath(parser.parse_args().app)
    with tempfile.TemporaryDirectory(prefix="zevra-window-") as home:
        env = dict(os.environ, HOME=home,
                   XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"),
                   ZEVRA_FOCUS_VAR_DIR=os.path.join(home, "helper"),
                   ZEVRA_API_URL="http://127.0.0.1:9", ZEVRA_WEB_URL="http://127.0.0.1:9")
        env.pop("ZEVRA_AUTOMATION", None)
        env.pop("ZEVRA_FOCUS_ROOT", None)
        normal_launch(app, env)
        hidden_launch(app, env)
        no_display_launch(app, env)
    print("window lifecycle: ok")


if __name__ == "__main__":
    sys.exit(main())
