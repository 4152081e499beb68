#!/usr/bin/env python3
"""The installed app's notifications show its icon on a notification server
that does not look icon names up: dunst, a common lightweight one, shows the
installed app's test notification ("Notifications are working.") with the
app's icon file, and the icon is on the screen.

dunst runs each notification it shows through a rule's script with the
notification's details in its environment (DUNST_ICON_PATH is the icon file
it found, empty when it found none); the script here writes them to a file.
Then pictures of dunst's window are taken until one shows the icon's own
colour (the app's window, which shows the same colour, stays out of them).

Run inside `xvfb-run -a dbus-run-session --config-file=bare_session.conf`
with a keyring of its own: on that bus only the dunst started here answers as
the notification server."""

import argparse
import contextlib
import json
import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_driver import BUNDLE_ID, app_environment, driven_app, invoke, wait_for_page  # noqa: E402

SERVER_NAME = "org.freedesktop.Notifications"

# Writes the details dunst hands the script to the file named in
# ZEVRA_TEST_SHOWN, whole or not at all.
HOOK = """
import json, os
shown = os.environ["ZEVRA_TEST_SHOWN"]
details = {key: value for key, value in os.environ.items() if key.startswith("DUNST_")}
with open(shown + ".part", "w", encoding="utf-8") as f:
    json.dump(details, f)
os.replace(shown + ".part", shown)
"""

# Notifications from the app stay on the screen until the test is done.
DUNSTRC = """
[global]
    font = Monospace 10
[zevra]
    appname = Zevra
    timeout = 0
    script = {hook}
"""


@contextlib.contextmanager
def dunst(program, folder):
    """Runs dunst with a rule that records the app's notifications; yields
    the file the record lands in once dunst owns the server's name."""
    hook = os.path.join(folder, "shown.py")
    with open(hook, "w", encoding="utf-8") as f:
        f.write(f"#!{sys.executable}\n{HOOK}")
    os.chmod(hook, 0o755)
    config = os.path.join(folder, "dunstrc")
    with open(config, "w", encoding="utf-8") as f:
        f.write(DUNSTRC.format(hook=hook))
    shown = os.path.join(folder, "shown.json")
    server = subprocess.Popen([program, "-conf", config],
                              env=dict(os.environ, ZEVRA_TEST_SHOWN=shown))
    try:
        subprocess.run(["gdbus", "wait", "--session", "--timeout", "45", SERVER_NAME],
                       check=True)
        assert server.poll() is None, "dunst ended before it showed anything"
        yield shown
    finally:
        server.terminate()
        server.wait(timeout=10)


def wait_for_file(path, deadline):
    while time.monotonic() < deadline:
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                return json.load(f)
        time.sleep(0.1)
    raise AssertionError("dunst showed no notification")


def colour_counts(picture):
    """How many pixels of each colour `picture` has, by hex code (RRGGBB,
    with AA after it where the picture has transparency)."""
    histogram = subprocess.run(["convert", picture, "-depth", "8", "-format", "%c",
                                "histogram:info:-"],
                               check=True, capture_output=True, text=True).stdout
    counts = {}
    for line in histogram.splitlines():
        count, _, rest = line.partition(":")
        code = next(word for word in rest.split() if word.startswith("#"))
        counts[code[1:].upper()] = int(count)
    return counts


def icon_colour(icon):
    """The icon's most common opaque colour: its background."""
    opaque = {code[:6]: count for code, count in colour_counts(icon).items()
              if len(code) == 6 or code.endswith("FF")}
    return max(opaque, key=opaque.get)


def wait_for_colour_shown(colour, picture, deadline):
    """Takes pictures of dunst's window, once it is on the screen, into
    `picture` until one shows a patch's worth of `colour`."""
    while time.monotonic() < deadline:
        shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "Dunst"],
                               capture_output=True, text=True).stdout.split()
        if shown and subprocess.run(["import", "-window", shown[0], picture]).returncode == 0:
            if colour_counts(picture).get(colour, 0) >= 64:
                return
        time.sleep(0.2)
    raise AssertionError(f"dunst's window never showed the icon's colour #{colour}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--driver", default="WebKitWebDriver")
    parser.add_argument("--dunst", default="dunst")
    options = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="zevra-notification-") as scratch:
        prefix = os.path.join(scratch, "prefix with space")
        subprocess.run(["cmake", "--install", options.build, "--prefix", prefix],
                       check=True, stdout=subprocess.DEVNULL)
        binary = os.path.join(prefix, "bin", "zevra")
        icon = os.path.realpath(os.path.join(prefix, "share", "icons", "hicolor", "128x128",
                                             "apps", f"{BUNDLE_ID}.png"))
        home = os.path.join(scratch, "home")
        # The bare bus has no accessibility bus for GTK to ask for.
        env = dict(app_environment(home, "http://127.0.0.1:9"), NO_AT_BRIDGE="1")
        with dunst(options.dunst, scratch) as shown, \
                driven_app(binary, options.driver, env) as driver:
            deadline = time.monotonic() + 90
            wait_for_page(driver, deadline)
            sent = invoke(driver, "notifications_test", {})
            assert sent["ok"], sent
            details = wait_for_file(shown, deadline)
            assert details["DUNST_BODY"] == "Notifications are working.", details
            assert details["DUNST_DESKTOP_ENTRY"] == BUNDLE_ID, details
            assert details["DUNST_ICON_PATH"] == icon, details
            # The picture stays in the tests' folder for a person to look at.
            wait_for_colour_shown(icon_colour(icon),
                                  os.path.join(os.getcwd(), "notification.png"), deadline)
    print("installed notification: ok")


if __name__ == "__main__":
    sys.exit(main())
