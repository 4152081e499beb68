#!/usr/bin/env python3
"""The app installs like a desktop app: `cmake --install --strip` into a
prefix, as the README says, puts the binary without its debugging information
in bin/, its resources in share/zevra/, a valid desktop entry that
names the installed binary and the app icon in the hicolor theme; and the
installed binary finds its resources there.

Run inside `xvfb-run -a dbus-run-session` with a keyring of its own; the
installed app is driven through WebKitWebDriver as in window_e2e.py."""

import argparse
import configparser
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_driver import BUNDLE_ID, driven_app, invoke, wait_for_page  # noqa: E402

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def check_layout(prefix):
    binary = os.path.join(prefix, "bin", "zevra")
    assert os.access(binary, os.X_OK), "no executable bin/zevra"
    sections = subprocess.run(["readelf", "--section-headers", "--wide", binary],
                              check=True, capture_output=True, text=True).stdout
    assert ".debug_" not in sections, "bin/zevra keeps its debugging information"
    assert os.path.isdir(os.path.join(prefix, "share", "zevra")), "no share/zevra"
    for size in ICON_SIZES:
        icon = os.path.join(prefix, "share", "icons", "hicolor", f"{size}x{size}", "apps",
                            f"{BUNDLE_ID}.png")
        with open(icon, "rb") as f:
            header = f.read(24)
        assert header.startswith(b"\x89PNG"), icon
        width, height = int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")
        assert (width, height) == (size, size), (icon, width, height)

    entry = os.path.join(prefix, "share", "applications", f"{BUNDLE_ID}.desktop")
    checked = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
    assert checked.returncode == 0 and not checked.stdout.strip(), checked.stdout
    parsed = configparser.ConfigParser(interpolation=None)
    parsed.optionxform = str
    parsed.read(entry, encoding="utf-8")
    desktop = parsed["Desktop Entry"]
    assert desktop["Exec"] == f'"{binary}"', desktop["Exec"]
    assert desktop["Icon"] == BUNDLE_ID, desktop["Icon"]
    assert desktop["Name"] == "Zevra"
    return binary


def installer_seen(binary, driver_program, home):
    """Starts the installed app and asks it whether it found the helper's
    install script among its resources."""
    env = dict(os.environ, ZEVRA_AUTOMATION="1", HOME=home,
               XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"),
               ZEVRA_API_URL="http://127.0.0.1:9", ZEVRA_WEB_URL="http://127.0.0.1:9")
    with driven_app(binary, driver_program, env) as driver:
        wait_for_page(driver, time.monotonic() + 60)
        state = invoke(driver, "get_state", {})
        assert state["ok"], state
        return state["value"]["installer"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--driver", default="WebKitWebDriver")
    options = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="zevra-install-") as scratch:
        prefix = os.path.join(scratch, "prefix with space")
        # A umask that lets the group write, as many desktops set: the folders
        # the install makes must still be ones the app takes root scripts from.
        subprocess.run(["cmake", "--install", options.build, "--strip", "--prefix", prefix],
                       check=True, stdout=subprocess.DEVNULL, umask=0o002)
        binary = check_layout(prefix)

        # The installed app looks in its own share/zevra, not in the source
        # tree it was built from: without the script there it sees none,
        # with it there it sees it.
        helper = os.path.join(prefix, "share", "zevra", "helper")
        shutil.rmtree(helper, ignore_errors=True)
        home = os.path.join(scratch, "home")
        assert installer_seen(binary, options.driver, home) is False
        os.makedirs(helper)
        os.chmod(helper, 0o755)
        script = os.path.join(helper, "install.sh")
        with open(script, "w", encoding="utf-8") as f:
            f.write("#!/bin/sh\n")
        os.chmod(script, 0o644)
        assert installer_seen(binary, options.driver, home) is True
    print("install layout: ok")


if __name__ == "__main__":
    sys.exit(main())
