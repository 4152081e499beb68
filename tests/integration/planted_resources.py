#!/usr/bin/env python3
"""Scripts that run as root come only from folders that nobody else can
write. A binary copied into a folder anyone can write to (as /tmp) looks for
its resources in share/zevra beside it, which any local user can make; the
app offers its helper scripts only when share/ and everything below it on the
way to each script belong to root or to the user running the app, are
writable by no one else (an access list naming another user counts) and are
no links. Otherwise it offers no installer and logs one line saying which
path is at fault and why. The same holds for a folder named by
ZEVRA_RESOURCE_DIR, from the folder itself down. A script whose path is not
valid UTF-8 is never offered or run.

Run inside `xvfb-run -a dbus-run-session` with a keyring of its own; the app
is driven through WebKitWebDriver as in window_e2e.py. Planting as another
user needs root (as in CI); elsewhere that one case is left out, saying so."""

import argparse
import grp
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_driver import app_environment, driven_app, invoke, wait_for_page, write_program  # noqa: E402
from resource_dir import NO_INSTALLER, scripts_seen, write_scripts  # noqa: E402

ANOTHER_USER = 65534
NOGROUP = 65534  # a group that is not root's own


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


def helper_writable_by_a_group_of_others(share):
    safe_scripts(os.path.join(share, "zevra"))
    helper = os.path.join(share, "zevra", "helper")
    os.lchown(helper, -1, NOGROUP)
    os.chmod(helper, 0o775)
    return helper, "is writable by its group"


def helper_writable_through_an_access_list(share):
    """Another user named with write: the mode then reads 0775, as the
    owner's own group's would."""
    safe_scripts(os.path.join(share, "zevra"))
    helper = os.path.join(share, "zevra", "helper")
    subprocess.run(["setfacl", "-m", f"u:{ANOTHER_USER}:rwx", helper], check=True)
    assert os.stat(helper).st_mode & 0o777 == 0o775
    return helper, "has an access list that grants write"


def resources_through_a_link(share):
    safe_scripts(os.path.join(share, "real-zevra"))
    os.symlink("real-zevra", os.path.join(share, "zevra"))
    return os.path.join(share, "zevra"), "is a symbolic link"


def safe_layout(share):
    safe_scripts(os.path.join(share, "zevra"))


def share_writable_by_the_users_own_group(share):
    """As made under umask 002 with a group of its own for each user."""
    safe_scripts(os.path.join(share, "zevra"))
    os.chown(share, -1, pwd.getpwuid(os.geteuid()).pw_gid)
    os.chmod(share, 0o775)


def own_group_is_private():
    """Whether the user's primary group has nobody else in it, listed or as
    their own primary group."""
    me = pwd.getpwuid(os.geteuid())
    listed = set(grp.getgrgid(me.pw_gid).gr_mem) - {me.pw_name}
    primary = {a.pw_uid for a in pwd.getpwall() if a.pw_gid == me.pw_gid} - {me.pw_uid}
    return not listed and not primary


def lay_out(share, plant):
    """Makes share/ afresh (0755) and lets `plant` fill it; gives what the
    plant says is at fault."""
    shutil.rmtree(share, ignore_errors=True)
    os.mkdir(share)
    os.chmod(share, 0o755)
    return plant(share)


class Log:
    """The errors the driver and the app write, read as they come."""

    def __init__(self, path):
        # Appended to, so that the writers' lines land at the end whatever
        # this reader's place in the file. A path that is not UTF-8 reads
        # back as os.fsdecode gives it.
        self.file = open(path, "a+", encoding="utf-8", errors="surrogateescape")
        self.read_up_to = 0

    def new_text(self):
        self.file.seek(self.read_up_to)
        text = self.file.read()
        self.read_up_to = self.file.tell()
        return text

    def close(self):
        self.file.close()


def offered_lines(driver):
    """The install and removal lines the app offers, or its failure texts."""
    lines = []
    for action in ("install", "remove"):
        answer = invoke(driver, "helper_command", {"action": action})
        lines.append(answer["value"] if answer["ok"] else answer["error"])
    return lines


def expect_logged(logged, resources, fault):
    at, reason = fault
    for name in ("install.sh", "uninstall.sh"):
        line = f"zevra: the helper script {resources}/helper/{name} is not used: {at} {reason}\n"
        assert line in logged, f"not logged: {line!r} in\n{logged}"


def expect_refused_at_start(binary, options, env, log, resources, fault):
    """The app started with such resources offers no installer, and says why
    for each script it did not use."""
    installer, lines = scripts_seen(binary, options.driver, env, stderr=log.file)
    assert installer is False, f"{fault}: the app offers the installer"
    assert lines == [NO_INSTALLER, NO_INSTALLER], lines
    expect_logged(log.new_text(), resources, fault)


def expect_twin_never_runs(shared, scratch, options, env, log):
    """A copy in a folder whose name holds a byte that is not UTF-8 (0xE9),
    with its own safe scripts, offers no installer and runs none: the line
    that runs a script is text, which would spell the folder with U+FFFD,
    and anyone may make that twin beside it. A fake prompt program that runs
    the line unprivileged shows whether the twin's script would have run."""
    marker = os.path.join(scratch, "twin-ran")
    own = os.path.join(os.fsencode(shared), b"zevra-\xe9")
    twin = os.path.join(os.fsencode(shared), "zevra-\ufffd".encode())
    for folder in (own, twin):
        os.mkdir(folder)
        os.chmod(folder, 0o755)
        share = os.path.join(os.fsdecode(folder), "share")
        os.mkdir(share)
        os.chmod(share, 0o755)
        safe_scripts(os.path.join(share, "zevra"))
    for name in ("install.sh", "uninstall.sh"):
        with open(os.path.join(twin, b"share/zevra/helper", name.encode()), "w") as script:
            script.write(f"echo \"$0\" >> '{marker}'\n")
    copy = shutil.copy2(options.app, os.path.join(own, b"zevra"))
    # The driver names the app in JSON, which cannot hold the byte: a
    # launcher at a plain path hands over to the copy.
    launcher = os.path.join(scratch, "launch-copy")
    write_program(launcher, f"#!/bin/sh\nexec '{os.fsdecode(copy)}' \"$@\"\n")
    prompt = os.path.join(scratch, "bin")
    write_program(os.path.join(prompt, "pkexec"), '#!/bin/sh\nexec "$@"\n')
    with_prompt = dict(env, PATH=prompt + os.pathsep + env["PATH"])

    with driven_app(launcher, options.driver, with_prompt, stderr=log.file) as driver:
        wait_for_page(driver, time.monotonic() + 60)
        state = invoke(driver, "get_state", {})
        assert state["ok"] and state["value"]["installer"] is False, state
        assert offered_lines(driver) == [NO_INSTALLER, NO_INSTALLER]
        removal = invoke(driver, "helper_remove", {})
        assert removal == {"ok": False, "error": NO_INSTALLER}, removal
    assert not os.path.exists(marker), open(marker, encoding="utf-8").read()
    logged = log.new_text()
    for name in (b"install.sh", b"uninstall.sh"):
        script = os.fsdecode(os.path.join(own, b"share/zevra/helper", name))
        line = f"zevra: the helper script {script} is not used: {script} is not named in UTF-8\n"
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
        log = Log(os.path.join(scratch, "app.log"))

        plants = [share_writable_by_everyone, helper_writable_through_an_access_list,
                  resources_through_a_link]
        if os.geteuid() == 0:
            plants[:0] = [planted_by_another_user, helper_writable_by_a_group_of_others]
        else:
            print("planted by another user or group: left out, giving files away needs root")
        safe_layouts = [safe_layout]
        if own_group_is_private():
            safe_layouts.append(share_writable_by_the_users_own_group)
        else:
            print("share/ writable by the user's own group: left out, others are in that group")

        # Started beside planted resources, the copy offers no installer.
        fault = lay_out(share, plants[0])
        expect_refused_at_start(copy, options, env, log, resources, fault)

        # Started beside safe ones it offers the scripts, and looks again each
        # time: resources planted while it runs are not offered.
        safe_lines = [f"'/bin/bash' '{resources}/helper/install.sh' ",
                      f"'/bin/bash' '{resources}/helper/uninstall.sh'"]
        for safe in safe_layouts:
            lay_out(share, safe)
            with driven_app(copy, options.driver, env, stderr=log.file) as driver:
                wait_for_page(driver, time.monotonic() + 60)
                state = invoke(driver, "get_state", {})
                assert state["ok"] and state["value"]["installer"] is True, (safe.__name__, state)
                for plant in plants:
                    install, remove = offered_lines(driver)
                    assert install.startswith(safe_lines[0]) and remove == safe_lines[1], \
                        (safe.__name__, install, remove)
                    log.new_text()
                    fault = lay_out(share, plant)
                    assert offered_lines(driver) == [NO_INSTALLER, NO_INSTALLER], plant.__name__
                    expect_logged(log.new_text(), resources, fault)
                    lay_out(share, safe)

        # A folder the environment names is checked from itself down.
        fixtures = os.path.join(scratch, "fixtures")
        safe_scripts(fixtures)
        os.chmod(fixtures, 0o757)
        chosen = dict(env, ZEVRA_RESOURCE_DIR=fixtures)
        expect_refused_at_start(copy, options, chosen, log, fixtures,
                                (fixtures, "is writable by others"))

        expect_twin_never_runs(shared, scratch, options, env, log)
        log.close()
    print("planted resources: ok")


if __name__ == "__main__":
    sys.exit(main())
