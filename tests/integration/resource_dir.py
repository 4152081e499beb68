#!/usr/bin/env python3
"""The app takes the helper's scripts only from its own resources: the
share/zevra folder beside its binary, or the folder ZEVRA_RESOURCE_DIR names.
A copy of the binary taken out of its build folder does not look in the source
folder it was built from, even when scripts are planted there (a private mount
namespace shows planted scripts at the source folder's path to the app alone).

Run inside `xvfb-run -a dbus-run-session` with a keyring of its own; the app
is driven through WebKitWebDriver as in window_e2e.py."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_driver import app_environment, driven_app, invoke, wait_for_page  # noqa: E402

NO_INSTALLER = "This copy of Zevra has no helper installer inside it."


def write_scripts(folder):
    os.makedirs(os.path.join(folder, "helper"))
    for name in ("install.sh", "uninstall.sh"):
        with open(os.path.join(folder, "helper", name), "w", encoding="utf-8") as f:
            f.write("#!/bin/sh\n")


def scripts_seen(binary, driver_program, env, wrapper=(), stderr=None):
    """Starts the app and gives what it found: whether it has an installer,
    and the install and removal lines it offers (or its failure text)."""
    with driven_app(binary, driver_program, env, wrapper, stderr) as driver:
        wait_for_page(driver, time.monotonic() + 60)
        state = invoke(driver, "get_state", {})
        assert state["ok"], state
        lines = []
        for action in ("install", "remove"):
            answer = invoke(driver, "helper_command", {"action": action})
            lines.append(answer["value"] if answer["ok"] else answer["error"])
        return state["value"]["installer"], lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--source", required=True, help="the source folder the app was built from")
    parser.add_argument("--driver", default="WebKitWebDriver")
    options = parser.parse_args()
    source = os.path.abspath(options.source)

    with tempfile.TemporaryDirectory(prefix="zevra-resources-") as scratch:
        # The source folder as a local user could make it: all it holds, and
        # scripts planted in a helper/ folder. Only the processes under
        # `planted` see it.
        planted_source = os.path.join(scratch, "planted-source")
        write_scripts(planted_source)
        planted = ["bwrap", "--dev-bind", "/", "/", "--bind", planted_source, source]
        for entry in sorted(set(os.listdir(source)) - {"helper"}):
            planted += ["--bind", os.path.join(source, entry), os.path.join(source, entry)]
        subprocess.run([*planted, "test", "-f", os.path.join(source, "helper", "install.sh")],
                       check=True)

        elsewhere = os.path.join(scratch, "elsewhere")
        os.makedirs(elsewhere)
        copy = shutil.copy2(options.app, os.path.join(elsewhere, "zevra"))
        env = app_environment(os.path.join(scratch, "home"), "http://127.0.0.1:9")
        env.pop("ZEVRA_RESOURCE_DIR", None)

        installer, lines = scripts_seen(copy, options.driver, env, planted)
        assert installer is False, "the copy found an installer outside its resources"
        assert lines == [NO_INSTALLER, NO_INSTALLER], lines

        beside = os.path.join(elsewhere, "share", "zevra")
        write_scripts(beside)
        installer, (install, remove) = scripts_seen(copy, options.driver, env, planted)
        assert installer is True
        assert install.startswith(f"'/bin/bash' '{beside}/helper/install.sh' "), install
        assert remove == f"'/bin/bash' '{beside}/helper/uninstall.sh'", remove

        fixtures = os.path.join(scratch, "fixtures")
        write_scripts(fixtures)
        chosen = dict(env, ZEVRA_RESOURCE_DIR=fixtures)
        installer, (install, remove) = scripts_seen(copy, options.driver, chosen, planted)
        assert installer is True
        assert remove == f"'/bin/bash' '{fixtures}/helper/uninstall.sh'", remove
    print("resource folder: ok")


if __name__ == "__main__":
    sys.exit(main())
