#!/usr/bin/env python3
"""The sign-in token handed to the helper's install script is on disk only
while the script runs: the real app, signed in to the local fake service, is
killed while a fixture install script waits (run by a fake pkexec), which
leaves `helper-token` behind; the app started again removes it.

Run inside `xvfb-run -a dbus-run-session` with a keyring of its own; the app
is driven through WebKitWebDriver as in window_e2e.py."""

import os
import signal
import stat
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_driver import BUNDLE_ID, app_environment, driven_app, fake_service, invoke, wait_for_page, window_test_arguments, write_program  # noqa: E402


# Stands in for pkexec: notes who started it (the app), then runs the command.
FAKE_PKEXEC = """#!/bin/sh
echo "$PPID" > "$ZEVRA_TEST_DIR/app.pid"
exec "$@"
"""

# Says it runs, then waits until the test lets it go.
WAITING_INSTALL_SCRIPT = """#!/bin/bash
echo "$$" > "$ZEVRA_TEST_DIR/started"
read -r _ < "$ZEVRA_TEST_DIR/release"
"""

START_INSTALL = "window.__ZEVRA_BRIDGE__.invoke('helper_install', {}); return null;"


def wait_for(condition, what, seconds=60):
    deadline = time.monotonic() + seconds
    while not condition():
        assert time.monotonic() < deadline, f"timed out waiting for {what}"
        time.sleep(0.05)


def process_gone(pid):
    """Whether the process has ended (a zombie has ended too)."""
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


def release_script(scratch, wait):
    """Lets the waiting script end: `wait` opens its FIFO even before the
    script does; otherwise only a script already waiting is reached."""
    flags = os.O_WRONLY | (0 if wait else os.O_NONBLOCK)
    try:
        os.close(os.open(os.path.join(scratch, "release"), flags))
    except OSError:
        return  # nobody waits on it
    with open(os.path.join(scratch, "started"), encoding="utf-8") as f:
        script_pid = int(f.read())
    wait_for(lambda: process_gone(script_pid), "the install script to end")


def check(app, driver_program, fake_service_program, scratch):
    home = os.path.join(scratch, "home")
    token_file = os.path.join(home, "data", BUNDLE_ID, "helper-token")
    write_program(os.path.join(scratch, "bin", "pkexec"), FAKE_PKEXEC)
    write_program(os.path.join(scratch, "resources", "helper", "install.sh"), WAITING_INSTALL_SCRIPT)
    os.mkfifo(os.path.join(scratch, "release"))

    with fake_service(fake_service_program) as service_url:
        env = dict(app_environment(home, service_url),
                   PATH=os.path.join(scratch, "bin") + os.pathsep + os.environ["PATH"],
                   ZEVRA_RESOURCE_DIR=os.path.join(scratch, "resources"),
                   ZEVRA_TEST_DIR=scratch)

        with driven_app(app, driver_program, env) as driver:
            wait_for_page(driver, time.monotonic() + 60)
            signed_in = invoke(driver, "sign_in",
                               {"email": "demo@zevra.example", "password": "focus-demo"})
            assert signed_in == {"ok": True, "value": None}, signed_in
            driver.script(START_INSTALL)
            wait_for(lambda: os.path.exists(os.path.join(scratch, "started")),
                     "the install script to start")
            mode = os.stat(token_file).st_mode
            assert stat.S_IMODE(mode) == 0o600, oct(mode)

            with open(os.path.join(scratch, "app.pid"), encoding="utf-8") as f:
                app_pid = int(f.read())
            os.kill(app_pid, signal.SIGKILL)
            wait_for(lambda: process_gone(app_pid), "the killed app to end")
            release_script(scratch, wait=True)
        assert os.path.exists(token_file), "the killed app's run left no token file"

        with driven_app(app, driver_program, env) as driver:
            wait_for_page(driver, time.monotonic() + 60)
            assert invoke(driver, "get_state", {})["ok"]
            assert not os.path.exists(token_file), "the token file outlived the start-up"


def main():
    parser = window_test_arguments()
    options = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="zevra-token-") as scratch:
        try:
            check(os.path.abspath(options.app), options.driver, options.fake_service, scratch)
        finally:
            release_script(scratch, wait=False)
    print("helper token: ok")


if __name__ == "__main__":
    sys.exit(main())
