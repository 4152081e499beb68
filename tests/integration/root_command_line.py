#!/usr/bin/env python3
"""Every word of the line that installs the helper as root that names a file
names the one the app checked or wrote: the install script and the token file.

- A data folder whose name holds a byte that is not UTF-8 (0xE9) gets no
  installer: the line is text, which would spell the folder with U+FFFD, and
  anyone may make that twin beside it in a folder all may write, as /tmp,
  with a token of their own in it. The app says why in one line.
- Relative resource and data folders are made absolute when the app starts:
  the prompt program runs the line from another folder (root's home), where
  the same relative words would name other files.

A fake pkexec runs the line unprivileged, from the folder the case gives, and
each install script (the checked one and any twin) records which it was and
what token it read. The real app is signed in to the local fake service.

Run inside `xvfb-run -a dbus-run-session` with a keyring of its own; the app
is driven through WebKitWebDriver as in window_e2e.py."""

import contextlib
import os
import shlex
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_driver import BUNDLE_ID, app_environment, driven_app, fake_service, invoke, wait_for_page, window_test_arguments, write_program  # noqa: E402
from resource_dir import NO_INSTALLER  # noqa: E402

DEMO_TOKEN = "demo-token-0f3a9c"  # what the fake service signs the demo user in with
PLANTED_TOKEN = "planted-token"

# Stands in for pkexec: runs the command from the folder it is told.
FAKE_PKEXEC = """#!/bin/sh
cd "$ZEVRA_TEST_PROMPT_DIR" || exit 1
exec "$@"
"""


def install_script(label):
    """An install script that records which one ran, the token file it was
    given and what that file held."""
    return f"""#!/bin/bash
while [ $# -gt 0 ]; do
  [ "$1" = --token-file ] && token_file=$2
  shift
done
printf '%s\\n' {label} "$token_file" "$(cat "$token_file")" >> "$ZEVRA_TEST_DIR/ran"
"""


def write_resources(folder, label):
    write_program(os.path.join(folder, "helper", "install.sh"), install_script(label))
    write_program(os.path.join(folder, "helper", "uninstall.sh"), "#!/bin/sh\n")
    for path in (folder, os.path.join(folder, "helper")):
        os.chmod(path, 0o755)


def plant_token(data_dir):
    os.makedirs(data_dir)
    with open(os.path.join(data_dir, "helper-token"), "w", encoding="utf-8") as f:
        f.write(PLANTED_TOKEN + "\n")


def runs(scratch):
    """What the install scripts recorded, one run per list of lines."""
    try:
        with open(os.path.join(scratch, "ran"), encoding="utf-8", errors="surrogateescape") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return []
    return [lines[i:i + 3] for i in range(0, len(lines), 3)]


@contextlib.contextmanager
def signed_in_app(app, options, env, stderr=None):
    with driven_app(app, options.driver, env, stderr=stderr) as driver:
        wait_for_page(driver, time.monotonic() + 60)
        signed_in = invoke(driver, "sign_in",
                           {"email": "demo@zevra.example", "password": "focus-demo"})
        assert signed_in == {"ok": True, "value": None}, signed_in
        yield driver


def data_folder_not_in_utf8(options, env, scratch):
    shared = os.path.join(scratch, "tmp")  # as /tmp: anyone may make folders in it
    os.mkdir(shared)
    os.chmod(shared, 0o1777)
    own = os.path.join(os.fsencode(shared), b"data-\xe9")
    twin = os.path.join(os.fsencode(shared), "data-\ufffd".encode())
    plant_token(os.fsdecode(os.path.join(twin, BUNDLE_ID.encode())))
    resources = os.path.join(scratch, "resources")
    write_resources(resources, "checked")
    env = dict(env, XDG_DATA_HOME=os.fsdecode(own), ZEVRA_RESOURCE_DIR=resources,
               ZEVRA_TEST_PROMPT_DIR=scratch)
    token_file = os.fsdecode(os.path.join(own, BUNDLE_ID.encode(), b"helper-token"))

    log_path = os.path.join(scratch, "app.log")
    with open(log_path, "w", encoding="utf-8") as log:
        with signed_in_app(options.app, options, env, stderr=log) as driver:
            state = invoke(driver, "get_state", {})
            assert state["ok"] and state["value"]["installer"] is False, state
            line = invoke(driver, "helper_command", {"action": "install"})
            assert line == {"ok": False, "error": NO_INSTALLER}, line
            install = invoke(driver, "helper_install", {})
            assert install == {"ok": False, "error": NO_INSTALLER}, install
    assert runs(scratch) == [], runs(scratch)
    with open(log_path, encoding="utf-8", errors="surrogateescape") as f:
        logged = f.read()
    expected = f"zevra: the helper installer is not used: {token_file} is not named in UTF-8\n"
    assert expected in logged, f"not logged: {expected!r} in\n{logged}"


def relative_folders(options, env, scratch):
    """The app works in `work/`; the prompt runs the line in `elsewhere/`,
    which holds twins of the same relative names."""
    work = os.path.join(scratch, "work")
    elsewhere = os.path.join(scratch, "elsewhere")
    write_resources(os.path.join(work, "res"), "checked")
    write_resources(os.path.join(elsewhere, "res"), "twin")
    plant_token(os.path.join(elsewhere, "data"))
    launcher = os.path.join(scratch, "launch-in-work")
    write_program(launcher,
                  f"#!/bin/sh\ncd {shlex.quote(work)} && exec {shlex.quote(options.app)} \"$@\"\n")
    env = dict(env, ZEVRA_RESOURCE_DIR="res", ZEVRA_DESKTOP_DIR="data",
               ZEVRA_TEST_PROMPT_DIR=elsewhere)
    token_file = os.path.join(work, "data", "helper-token")

    with signed_in_app(launcher, options, env) as driver:
        install = invoke(driver, "helper_install", {})
        assert install == {"ok": True, "value": None}, install
        assert runs(scratch) == [["checked", token_file, DEMO_TOKEN]], runs(scratch)
        assert not os.path.exists(token_file), "the token file outlived the run"
        # The line offered to run by hand names the same files.
        line = invoke(driver, "helper_command", {"action": "install"})
        assert line["ok"], line
        words = shlex.split(line["value"])
        assert words[1] == os.path.join(work, "res", "helper", "install.sh"), words
        assert words[words.index("--token-file") + 1] == token_file, words


def main():
    options = window_test_arguments().parse_args()
    options.app = os.path.abspath(options.app)
    for case in (data_folder_not_in_utf8, relative_folders):
        with tempfile.TemporaryDirectory(prefix="zevra-root-line-") as scratch:
            write_program(os.path.join(scratch, "bin", "pkexec"), FAKE_PKEXEC)
            with fake_service(options.fake_service) as service_url:
                env = dict(app_environment(os.path.join(scratch, "home"), service_url),
                           PATH=os.path.join(scratch, "bin") + os.pathsep + os.environ["PATH"],
                           ZEVRA_TEST_DIR=scratch)
                case(options, env, scratch)
        print(f"{case.__name__}: ok")
    print("root command line: ok")


if __name__ == "__main__":
    sys.exit(main())
