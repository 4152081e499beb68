#!/usr/bin/env python3
"""The helper's command line and issue lines can be selected and copied from
the real window, so a user can run the command by hand or pass a line on:
signed in against the local fake service, a mouse drag across the Blocking
card's issue line selects it whole; the install sheet's "Show the command"
shows the command box, a drag across it selects the whole command line, and
the copy pastes back the same text. Text outside the selectable places stays
unselectable.

The app runs from an installed layout in a scratch folder (bin/zevra beside
share/zevra/helper/install.sh), so it offers the helper's install. Run inside
`xvfb-run -a dbus-run-session with_keyring.sh`."""

import os
import shutil
import sys
import tempfile
import time

from app_driver import (app_environment, driven_app, fake_service, invoke, wait_for_page, wait_until,
                        window_test_arguments)

CONTROL = "\ue009"

INSTALL_OFFERED = """
const heading = [...document.querySelectorAll('main.main section > h2')]
  .find((h) => h.textContent === 'Blocking');
const button = heading?.parentElement.querySelector('.card .btn');
return !!button && button.textContent === 'Install' && !button.disabled;
"""

OPEN_INSTALL_SHEET = """
const heading = [...document.querySelectorAll('main.main section > h2')]
  .find((h) => h.textContent === 'Blocking');
heading.parentElement.querySelector('.card .btn').click();
return null;
"""

ISSUE = "main.main .row-stack .issue"
TEXT = "return document.querySelector(arguments[0])?.textContent ?? null;"

COMMAND = "return document.querySelector('.sheet pre.command')?.textContent ?? null;"

# The box of an element in the viewport, as [left, top, right, bottom].
BOX = """
const r = document.querySelector(arguments[0]).getBoundingClientRect();
return [r.left, r.top, r.right, r.bottom];
"""

SELECTION = "return getSelection().toString();"
CLEAR_SELECTION = "getSelection().removeAllRanges(); return null;"

# A field of the test's own to paste into, focused.
PASTE_FIELD = """
const field = document.createElement('textarea');
field.id = 'paste-probe';
document.body.append(field);
field.focus();
return null;
"""


def drag_across(driver, css):
    """Drags from just inside the element's top-left corner to just inside its
    bottom-right corner; the selected text."""
    driver.script(CLEAR_SELECTION)
    left, top, right, bottom = driver.script(BOX, args=[css])
    driver.drag((left + 2, top + 2), (right - 2, bottom - 2))
    return driver.script(SELECTION)


def check_command_copies(driver):
    signed_in = invoke(driver, "sign_in", {"email": "demo@zevra.example",
                                           "password": "focus-demo"})
    assert signed_in == {"ok": True, "value": None}, signed_in
    wait_until(driver, INSTALL_OFFERED, "the helper's install on the main screen")

    # No helper here: the Blocking card says what that means, selectably.
    issue = driver.script(TEXT, args=[ISSUE])
    assert issue == "Apps and other browsers are not blocked on this Mac.", issue
    assert drag_across(driver, ISSUE) == issue
    assert drag_across(driver, "main.main .foot span") == ""

    driver.script(OPEN_INSTALL_SHEET)
    wait_until(driver, "return !!document.querySelector('.sheet button.link');",
               "the install sheet")
    driver.click(".sheet button.link")
    wait_until(driver, "return !!document.querySelector('.sheet pre.command');",
               "the command box")
    command = driver.script(COMMAND)
    assert "install.sh" in command, command
    fits = driver.script("const box = document.querySelector('.sheet pre.command');"
                         "return box.scrollHeight <= box.clientHeight;")
    assert fits, "the command box scrolls: a drag across it shows only part of it"

    # The sheet's own text is not selectable; the command box is, whole.
    assert drag_across(driver, ".sheet p") == ""
    selected = drag_across(driver, ".sheet pre.command")
    assert selected == command, f"selected {selected!r} of {command!r}"

    # Copied with the keyboard, it pastes back the same.
    driver.chord(CONTROL, "c")
    driver.script(PASTE_FIELD)
    driver.chord(CONTROL, "v")
    wait_until(driver, "return document.getElementById('paste-probe').value;",
               "the pasted command", expected=command)


def installed_layout(app, scratch):
    """bin/zevra beside share/zevra/helper/install.sh; the binary's path."""
    binary = os.path.join(scratch, "bin", "zevra")
    os.makedirs(os.path.dirname(binary))
    shutil.copy2(app, binary)
    helper = os.path.join(scratch, "share", "zevra", "helper")
    os.makedirs(helper)
    with open(os.path.join(helper, "install.sh"), "w", encoding="utf-8") as f:
        f.write("#!/bin/sh\n")
    return binary


def main():
    parser = window_test_arguments()
    options = parser.parse_args()
    with fake_service(options.fake_service) as service_url, \
            tempfile.TemporaryDirectory(prefix="zevra-selection-") as scratch:
        binary = installed_layout(options.app, os.path.join(scratch, "prefix"))
        env = app_environment(os.path.join(scratch, "home"), service_url)
        with driven_app(binary, options.driver, env) as driver:
            wait_for_page(driver, time.monotonic() + 60)
            check_command_copies(driver)
    print("command selection: ok")


if __name__ == "__main__":
    sys.exit(main())
