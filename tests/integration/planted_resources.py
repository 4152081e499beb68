#!/usr/bin/env python3
"""Scripts that run as root come only from folders that nobody else can
write. A binary copied into a folder anyone can write to (as /tmp) looks for
its resources in share/zevra beside it, which any local user can make; the
app offers its helper scripts only when share/ and everything below it on the
way to each script belong to root or to the user running the app, are
writable by no one else and are no links. Otherwise it offers no installer
and logs one line saying which path is at fault and why. The same holds for a
folder named by ZEVRA_RESOURCE_DIR, from the folder itself down.

Run inside `xvfb-run -a dbus-run-session` with a keyring of its own; the app
is driven through WebKitWebDriver as in window_e2e.py. Planting as another
user needs root (as in CI); elsewhere that one case is left out, saying so."""

import argparse
import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_driver import app_environment  # noqa: E402
from resource_dir import NO_INSTALLER, scripts_seen, write_scripts  # noqa: E402

ANOTHER_USER = 65534


def safe_scripts(folder):
    """The scripts with the modes a safe install leaves, whatever the umask."""
    write_scripts(folder)
    for path, modes in ((folder, 0o755), (os.path.join(folder, "helper"), 0o755)):
        os.chmod(path, modes)
    for name in ("install.sh", "uninstall.sh"):
        os.chmod(os.path.join(folder, "helper", name), 0o644)


def give_away(folder):
    for path, _, files in os.walk(folder):
        for name in [path, *(os.path.join(path, f) for f in files)]:
            os.lchown(name, ANOTHER_USER, -1)


def planted_by_another_user(share):
    safe_scripts(os.path.join(share, "zevra"))
    give_away(share)
    return share, f"is owned by user {ANOTHER_USER}"


def share_writable_by_everyone(share):
    safe_scripts(os.path.join(share, "zevra"))
    os.chmod(share, 0o777)
    return share, "is writable by others"


def helper_writable_by_its_group(share):
    safe_scripts(os.path.join(share, "zevra"))
    helper = os.path.join(share, "zevra", "helper")
    os.chmod(helper, 0o775)
    return helper, "is writable by its group"


def resources_through_a_link(share):
    real = os.path.join(os.path.dirname(share), "real-zevra")
    safe_scripts(real)
    os.symlink(real, os.path.join(share, "zevra"))
    return os.path.join(share, "zevra"), "is a symbolic link"


def expect_refused(binary, options, env, log_path, resources, fault):
    """The app offers no installer, and says why for each script it did not
    use."""
    with open(log_path, "w+", encoding="utf-8") as log:
        installer, lines = scripts_seen(binary, options.driver, env, stderr=log)
        log.seek(0)
        logged = log.read()
    assert installer is False, f"{fault}: the app offers the installer"
    assert lines == [NO_INSTALLER, NO_INSTALLER], lines
    at, reason = fault
    for name in ("install.sh", "uninstall.sh"):
        line = f"zevra: the helper script {resources}/helper/{name} is not used: {at} {reason}\n"
        assert line in logged, f"not logged: {line!r} in\n{logged}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--driver", default="WebKitWebDriver")
    options = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="zevra-planted-") as scratch:
        shared = os.path.join(scratch, "tmp")  # as /tmp: anyone may make share/ in it
        os.mkdir(shared)
        os.chmod(shared, 0o1777)
        copy = shutil.copy2(options.app, os.path.join(shared, "zevra"))
        share = os.path.join(shared, "share")
        resources = os.path.join(share, "zevra")
        env = app_environment(os.path.join(scratch, "home"), "http://127.0.0.1:9")
        env.pop("ZEVRA_RESOURCE_DIR", None)
        log_path = os.path.join(scratch, "app.log")

        plants = [share_writable_by_everyone, helper_writable_by_its_group,
                  resources_through_a_link]
        if os.geteuid() == 0:
            plants.insert(0, planted_by_another_user)
        else:
            print("planted by another user: left out, giving files away needs root")
        for plant in plants:
            os.mkdir(share)
            os.chmod(share, 0o755)
            fault = plant(share)
            expect_refused(copy, options, env, log_path, resources, fault)
            shutil.rmtree(share)

        # The same copy with a safe share/zevra beside it offers the scripts.
        os.mkdir(share)
        os.chmod(share, 0o755)
        safe_scripts(resources)
        installer, (install, remove) = scripts_seen(copy, options.driver, env)
        assert installer is True
        assert install.startswith(f"'/bin/bash' '{resources}/helper/install.sh' "), install
        assert remove == f"'/bin/bash' '{resources}/helper/uninstall.sh'", remove

        # A folder the environment names is checked from itself down.
        fixtures = os.path.join(scratch, "fixtures")
        safe_scripts(fixtures)
        os.chmod(fixtures, 0o757)
        chosen = dict(env, ZEVRA_RESOURCE_DIR=fixtures)
        expect_refused(copy, options, chosen, log_path, fixtures,
                       (fixtures, "is writable by others"))
    print("planted resources: ok")


if __name__ == "__main__":
    sys.exit(main())
