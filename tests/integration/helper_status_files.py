#!/usr/bin/env python3
"""The real app's helper watcher against hostile status files: a status.json
nested 400,000 levels deep (closed, then never closed), a named pipe and a
sparse file of 5 GiB in its place each show as the helper's issue, and a
regular status file put back afterwards is read again. The page may post
deeply nested messages too.

Run inside `xvfb-run -a dbus-run-session`; the app's folders, the helper's
folder and its socket live in a temporary directory."""

import argparse
import contextlib
import datetime
import json
import os
import socket
import sys
import tempfile
import threading
import time

from app_driver import app_environment, driven_app, invoke, wait_for_page

TOO_DEEP = ("The helper's status did not parse (syntax error at line 1, column 129: "
            "more than 128 levels of nested arrays and objects).")


@contextlib.contextmanager
def answering_helper(path):
    """The helper's socket: every knock is answered {"ok":true}."""
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(8)
    listener.settimeout(0.2)
    stop = threading.Event()

    def serve():
        while not stop.is_set():
            try:
                connection, _ = listener.accept()
            except socket.timeout:
                continue
            with connection:
                connection.settimeout(5)
                while connection.recv(1024):
                    pass
                connection.sendall(b'{"ok":true}\n')

    server = threading.Thread(target=serve)
    server.start()
    try:
        yield
    finally:
        stop.set()
        server.join()
        listener.close()


def helper_view(driver):
    state = invoke(driver, "get_state", {})
    assert state["ok"], state
    return state["value"]


def wait_for_issues(driver, expected, what):
    """Wakes the watcher and waits until the helper's issues are `expected`."""
    deadline = time.monotonic() + 60
    issues = None
    while time.monotonic() < deadline:
        assert invoke(driver, "refresh", {})["ok"]
        helper = helper_view(driver)["helper"]
        issues = [issue["text"] for issue in helper["issues"]]
        if issues == expected:
            return helper
        time.sleep(0.2)
    raise AssertionError(f"{what}: the helper's issues stayed {issues}")


def place_status(helper_dir, content, stretch_to=None):
    """Puts `content` at status.json, or a named pipe when it is None; then
    makes the file `stretch_to` bytes long without writing them (sparse)."""
    path = os.path.join(helper_dir, "status.json")
    with contextlib.suppress(FileNotFoundError):
        os.remove(path)
    if content is None:
        os.mkfifo(path)
        return
    with open(path, "w", encoding="utf-8") as f:
        f.write(content)
        if stretch_to is not None:
            f.truncate(stretch_to)


def fresh_status():
    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    return json.dumps({"version": "9.1", "at": now})


def check(app, driver_program):
    with tempfile.TemporaryDirectory(prefix="zevra-helper-files-") as home:
        helper_dir = os.path.join(home, "helper")
        os.makedirs(helper_dir)
        place_status(helper_dir, "[" * 400_000 + "]" * 400_000)
        env = app_environment(home, "http://127.0.0.1:9")
        with answering_helper(os.path.join(helper_dir, "hb.sock")), \
                driven_app(app, driver_program, env) as driver:
            wait_for_page(driver, time.monotonic() + 60)
            wait_for_issues(driver, [TOO_DEEP], "400,000 levels")

            place_status(helper_dir, None)
            wait_for_issues(driver, ["The helper's status cannot be read (not a regular file)."],
                            "a named pipe")
            place_status(helper_dir, fresh_status(), stretch_to=5 << 30)
            wait_for_issues(driver, ["The helper's status cannot be read (larger than 1 MiB)."],
                            "a sparse file of 5 GiB")
            place_status(helper_dir, "[" * 400_000)
            wait_for_issues(driver, [TOO_DEEP], "400,000 levels, never closed")

            # Deep messages from the page are dropped; the bridge still answers.
            driver.script("const deep = '['.repeat(400000) + ']'.repeat(400000);"
                          "window.webkit.messageHandlers.zevra.postMessage(deep);"
                          "window.webkit.messageHandlers.zevra.postMessage('['.repeat(400000));"
                          "return null;")

            place_status(helper_dir, fresh_status())
            helper = wait_for_issues(driver, [], "a regular file again")
            assert helper["state"] == "running" and helper["version"] == "9.1", helper


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--driver", required=True)
    options = parser.parse_args()
    check(os.path.abspath(options.app), options.driver)
    print("helper status files: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
