#!/usr/bin/env python3
"""Quitting takes the menu-bar item off the panel at once, before the app waits
for the tasks still under way: with a sign-in held by the service, "Quit Zevra"
clicked over D-Bus makes the item passive (the panel hides it) before the app
leaves the bus. The order is read from the bus itself, as a panel sees it.

Run inside `xvfb-run -a dbus-run-session with_keyring.sh with_tray_watcher.sh`."""

import argparse
import http.server
import os
import queue
import re
import subprocess
import sys
import tempfile
import threading
import time

from app_driver import app_environment, driven_app, wait_for_page

ITEM_PATH = "/org/ayatana/NotificationItem/zevra"

# Starts a sign-in and returns at once; its answer never matters here.
START_SIGN_IN = """
window.__ZEVRA_BRIDGE__.invoke('sign_in', {email: 'a@zevra.example', password: 'pw'})
  .catch(() => {});
return true;
"""


class HoldingHandler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        self.server.arrived.set()
        self.server.release.wait()
        try:
            self.send_response(503)
            self.send_header("Content-Length", "0")
            self.end_headers()
        except OSError:
            pass  # the app has gone

    def log_message(self, *args):
        pass


class HeldService(http.server.ThreadingHTTPServer):
    """A service on 127.0.0.1 that takes every request and holds its answer
    until released."""

    daemon_threads = True

    def __init__(self):
        self.arrived = threading.Event()
        self.release = threading.Event()
        super().__init__(("127.0.0.1", 0), HoldingHandler)
        self.url = f"http://127.0.0.1:{self.server_address[1]}"
        self.serving = threading.Thread(target=self.serve_forever)
        self.serving.start()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.release.set()
        self.shutdown()
        self.serving.join()
        self.server_close()


class BusSignals:
    """The signals a name on the session bus sends, and its leaving the bus,
    one line each in the order the bus delivers them, as a panel would see
    them (gdbus monitor)."""

    def __init__(self, name):
        self.name = name
        self.process = subprocess.Popen(["gdbus", "monitor", "--session", "--dest", name],
                                        stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        self.reading = threading.Thread(target=self.read)
        self.reading.start()

    def __enter__(self):
        try:
            self.next(lambda line: line.startswith(f"The name {self.name} is owned by"),
                      f"{self.name} is followed")
        except AssertionError:
            self.stop()
            raise
        return self

    def __exit__(self, *exception):
        self.stop()

    def read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))

    def next(self, wanted, what, seconds=60):
        """The next line that is `wanted`; the others before it are passed
        over. The bound is for a stuck run only."""
        deadline = time.monotonic() + seconds
        passed = []
        while True:
            try:
                line = self.lines.get(timeout=max(0, deadline - time.monotonic()))
            except queue.Empty:
                raise AssertionError(f"nothing seen: {what}; passed over: {passed}") from None
            if wanted(line):
                return line
            passed.append(line)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.reading.join()


def gdbus_call(owner, path, method, *args):
    """Calls a method; each argument in GVariant text with its type."""
    done = subprocess.run(["gdbus", "call", "--session", "--dest", owner, "--object-path", path,
                           "--method", method, *args],
                          capture_output=True, text=True, timeout=30)
    assert done.returncode == 0, f"{method}: {done.stderr}"
    return done.stdout


def click_menu_item(owner, label):
    """Clicks an item of the app's tray menu as a panel does."""
    menu = re.search(r"objectpath '([^']+)'",
                     gdbus_call(owner, ITEM_PATH, "org.freedesktop.DBus.Properties.Get",
                                "'org.kde.StatusNotifierItem'", "'Menu'")).group(1)
    layout = gdbus_call(owner, menu, "com.canonical.dbusmenu.GetLayout", "int32 0", "int32 -1",
                        "@as []")
    item = re.search(r"\((\d+), \{[^}]*'label': <'" + re.escape(label) + "'>", layout)
    assert item, f"no {label!r} in the menu: {layout}"
    gdbus_call(owner, menu, "com.canonical.dbusmenu.Event", item.group(1), "'clicked'",
               "<int32 0>", "uint32 0")


def quit_while_a_task_runs(app, driver_program, env, service, watcher):
    with driven_app(app, driver_program, env) as driver:
        wait_for_page(driver, time.monotonic() + 60)
        registered = watcher.next(lambda line: "StatusNotifierItemRegistered" in line,
                                  "the tray item registered")
        owner = re.search(r"\('([^']+)',\)", registered).group(1)
        driver.script(START_SIGN_IN)
        assert service.arrived.wait(60), "the sign-in did not reach the service"

        passive = "org.kde.StatusNotifierItem.NewStatus ('Passive',)"
        gone = f"The name {owner} does not have an owner"
        with BusSignals(owner) as item:
            click_menu_item(owner, "Quit Zevra")
            first = item.next(lambda line: line.endswith(passive) or line == gone, "after Quit")
            assert first.endswith(passive), f"the tray item stayed on the panel: {first}"
            # Only now does the held sign-in end: the item left while the app
            # still waited for it.
            service.release.set()
            item.next(lambda line: line == gone, "the app ended")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--driver", default="WebKitWebDriver")
    options = parser.parse_args()
    with HeldService() as service, BusSignals("org.kde.StatusNotifierWatcher") as watcher, \
            tempfile.TemporaryDirectory(prefix="zevra-quit-") as home:
        env = app_environment(home, service.url)
        quit_while_a_task_runs(os.path.abspath(options.app), options.driver, env, service,
                               watcher)
    print("window quit: ok")


if __name__ == "__main__":
    sys.exit(main())
