#!/usr/bin/env python3
"""The real window's life: shown once the page is ready at 380x700 with no
title bar of the desktop's above the page, its drag strip moves it, its own
minimize button asks to minimize it, its close button (where the desktop's
button layout puts it) and a close request only hide it, a second launch shows
it again; started with --hidden it stays hidden until a second launch; with no
display at all it says so and fails.

Run inside `xvfb-run -a dbus-run-session`. There is no window manager under
Xvfb, so the test stands in for it: it sends the close request
(WM_DELETE_WINDOW) and watches for the minimize request (WM_CHANGE_STATE) with
Xlib directly."""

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
X11.XDefaultRootWindow.restype = ctypes.c_ulong
X11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
X11.XPending.argtypes = [ctypes.c_void_p]
X11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]

CLIENT_MESSAGE = 33
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
ICONIC_STATE = 3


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


class WindowManagerRequests:
    """Sees the requests that clients send to the window manager through the
    root window, as a window manager would."""

    def __init__(self):
        self.display = X11.XOpenDisplay(None)
        assert self.display, "cannot open the X display"
        X11.XSelectInput(self.display, X11.XDefaultRootWindow(self.display),
                         SUBSTRUCTURE_NOTIFY_MASK)
        self.change_state = X11.XInternAtom(self.display, b"WM_CHANGE_STATE", 0)
        X11.XFlush(self.display)

    def minimize_requested(self, window):
        event = ClientMessage()
        while X11.XPending(self.display):
            X11.XNextEvent(self.display, ctypes.byref(event))
            if (event.type == CLIENT_MESSAGE and event.window == window and
                    event.message_type == self.change_state and event.data[0] == ICONIC_STATE):
                return True
        return False

    def close(self):
        X11.XCloseDisplay(self.display)


def geometry(window):
    found = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)],
                           capture_output=True, text=True, check=True)
    values = dict(line.split("=", 1) for line in found.stdout.split())
    return {key: int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT")}


def window_icon(window):
    found = subprocess.run(["xprop", "-id", str(window), "_NET_WM_ICON"],
                           capture_output=True, text=True, check=True)
    return found.stdout


def asks_for_no_frame(window):
    """The window tells the window manager to draw no frame or title bar of
    its own (Motif hints: the decorations flag set, no decorations)."""
    found = subprocess.run(["xprop", "-id", str(window), "_MOTIF_WM_HINTS"],
                           capture_output=True, text=True, check=True)
    values = [int(v, 16) for v in found.stdout.split("=", 1)[1].split(",")]
    return bool(values[0] & 2) and values[2] == 0


# The window's own buttons sit at the right end of the 36-px drag strip
# (GTK's default layout "menu:minimize,maximize,close", without maximize): their
# centres, from the window's top right corner: 26-px buttons (24 and their
# border), 6 px apart and from the edge.
CLOSE_BUTTON = (-19, 18)
MINIMIZE_BUTTON = (-51, 18)
# With the layout "close,minimize:" close is at the left end, from the top left.
CLOSE_BUTTON_AT_LEFT = (19, 18)


def click(window, button):
    where = geometry(window)
    x = where["X"] + button[0] + (where["WIDTH"] if button[0] < 0 else 0)
    y = where["Y"] + button[1]
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)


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

    def visible_windows(self):
        return self.windows("--onlyvisible")

    def all_windows(self):
        return self.windows()

    def windows(self, *options):
        """The app's windows; a wait for them ends at once if the app has ended."""
        self.assert_running()
        found = subprocess.run(["xdotool", "search", *options, "--pid", str(self.process.pid),
                                "--name", "^Zevra$"], capture_output=True, text=True)
        return [int(w) for w in found.stdout.split()]

    def assert_running(self):
        ended = self.process.poll()
        assert ended is None, f"the app ended with {ended}"

    def second_launch(self, args, env=None):
        rc = subprocess.run([self.app, *args], env=env or self.env, timeout=30).returncode
        assert rc == 0, f"the second launch ended with {rc}"
        self.assert_running()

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
    try:
        wait_until(running.visible_windows, "the window is shown after ready")
        window = running.visible_windows()[0]
        start = geometry(window)
        assert (start["WIDTH"], start["HEIGHT"]) == (380, 700), start
        assert "Icon (32 x 32)" in window_icon(window), "the window has no 32x32 icon"
        assert asks_for_no_frame(window), "the window manager is asked to draw a title bar"
        take_picture(window)

        # A press below the drag strip leaves the window where it is; a press
        # on the strip moves it with the pointer.
        press_and_move(start["X"] + 100, start["Y"] + 300, 60, 40)
        assert geometry(window) == start, "a press on the page moved the window"
        press_and_move(start["X"] + 100, start["Y"] + 10, 60, 40)
        wait_until(lambda: (geometry(window)["X"], geometry(window)["Y"]) ==
                   (start["X"] + 60, start["Y"] + 40), "the drag strip moved the window")

        requests = WindowManagerRequests()
        try:
            click(window, MINIMIZE_BUTTON)
            wait_until(lambda: requests.minimize_requested(window),
                       "the minimize button asked to minimize the window")
        finally:
            requests.close()

        click(window, CLOSE_BUTTON)
        wait_until(lambda: not running.visible_windows(), "the close button hid the window")
        assert window in running.all_windows(), "the close button destroyed the window"
        running.second_launch([])
        wait_until(running.visible_windows, "a second launch showed the window")

        request_close(window)
        wait_until(lambda: not running.visible_windows(), "the close request hid the window")
        assert window in running.all_windows(), "the window was destroyed instead of hidden"
        assert running.process.poll() is None, "closing the window ended the app"

        # The second launch needs no display of its own: it hands over to the
        # running app, which shows its window.
        running.second_launch(["--hidden"], without_display(env))
        wait_until(running.visible_windows, "a second launch showed the window")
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
    # A desktop that puts the window's buttons at the left, close first.
    gtk_config = os.path.join(env["XDG_CONFIG_HOME"], "gtk-3.0")
    os.makedirs(gtk_config, exist_ok=True)
    with open(os.path.join(gtk_config, "settings.ini"), "w") as f:
        f.write("[Settings]\ngtk-decoration-layout=close,minimize:\n")
    running = RunningApp(app, env, ["--hidden"])
    try:
        wait_until(running.all_windows, "the hidden window exists")
        stays(lambda: not running.visible_windows(), "hidden after start-up")
        running.second_launch([])
        wait_until(running.visible_windows, "a second launch showed the window")

        window = running.visible_windows()[0]
        click(window, CLOSE_BUTTON_AT_LEFT)
        wait_until(lambda: not running.visible_windows(),
                   "the close button at the left hid the window")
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
