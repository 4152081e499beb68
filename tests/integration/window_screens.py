#!/usr/bin/env python3
"""Walks through the page's screens in the real window, as a user does, against
the local fake service: signs in with the password through the form, reads the
main screen (the session's clock ticking, the blocklists, the Notifications
card), opens and cancels the sign-out sheet, then signs out and is back on the
sign-in screen. Leaves a picture of each screen in the given folder, named
after the colour scheme: light-signin.png, light-main.png, light-sheet.png.

The desktop's colour scheme comes from the stand-in Settings portal on the
private bus. Run inside `xvfb-run -a dbus-run-session with_keyring.sh`."""

import os
import re
import sys
import tempfile
import time

from app_driver import (SettingsPortal, app_environment, driven_app, fake_service, wait_for_page,
                        wait_until, window_test_arguments)

DEMO_EMAIL = "demo@zevra.example"
DEMO_PASSWORD = "focus-demo"

# The page's ground (--ground) in each scheme, as the web view computes it.
GROUND = {"light": "rgb(241, 245, 243)", "dark": "rgb(18, 20, 21)"}

# The desktop's colour scheme for each, as the Settings portal tells it:
# 1 prefers dark, 2 prefers light.
PORTAL_COLOR_SCHEME = {"light": 2, "dark": 1}

# Every face the page asked for has loaded, so pictures show the page's font.
FONTS_LOADED = """
const done = arguments[arguments.length - 1];
document.fonts.load('16px "Inter Variable"')
  .then(() => document.fonts.ready)
  .then(() => done([...document.fonts].filter((f) => f.status === 'loaded').length),
        (error) => done(String(error)));
"""

SCHEME = """
return [matchMedia('(prefers-color-scheme: dark)').matches,
        getComputedStyle(document.body).backgroundColor];
"""

TEXT = "return document.querySelector(arguments[0])?.textContent ?? null;"
TEXTS = "return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent);"

SIGN_IN_SCREEN = "return !!document.querySelector('main.signin .signin-card #email');"
MAIN_SCREEN = "return !!document.querySelector('main.main .account');"
SHEET_OPEN = "return !!document.querySelector('.scrim .sheet');"

BLOCKLISTS = """
return [...document.querySelectorAll('.blocklists li')].map(
  (li) => [li.firstChild.textContent, li.querySelector('em')?.textContent ?? null]);
"""

# The section of the main screen under a heading, as text lines.
SECTION = """
const heading = [...document.querySelectorAll('main.main section > h2')]
  .find((h) => h.textContent === arguments[0]);
if (!heading) return null;
const card = heading.parentElement.querySelector('.card');
return {
  title: card.querySelector('.row-text strong')?.textContent ?? null,
  label: card.querySelector('.row-text span')?.textContent ?? null,
  lines: [...card.querySelectorAll('.row-stack .issue')].map((e) => e.textContent),
};
"""

def text(driver, css):
    return driver.script(TEXT, args=[css])


class Pictures:
    def __init__(self, folder, scheme):
        os.makedirs(folder, exist_ok=True)
        self.folder = folder
        self.scheme = scheme

    def take(self, driver, screen):
        driver.screenshot(os.path.join(self.folder, f"{self.scheme}-{screen}.png"))


def check_scheme(driver, scheme):
    """The page takes the desktop's scheme: the media query and the ground."""
    wait_until(driver, SCHEME, f"the page in {scheme}", [scheme == "dark", GROUND[scheme]])


def sign_in_with_the_form(driver, pictures):
    """A wrong password shows the service's text and keeps what was typed; the
    right one, sent with the Return key, opens the main screen."""
    wait_until(driver, SIGN_IN_SCREEN, "the sign-in screen")
    assert driver.script("return document.activeElement?.id;") == "email"
    loaded = driver.script(FONTS_LOADED, asynchronous=True)
    assert isinstance(loaded, int) and loaded >= 1, f"fonts: {loaded!r}"
    pictures.take(driver, "signin")

    driver.type("#email", DEMO_EMAIL)
    driver.type("#password", "not-the-password")
    driver.click("form button[type=submit]")
    wait_until(driver, TEXT, "the sign-in error", "Wrong email or password.",
               args=[".signin-card .form-error"])
    typed = driver.script("return [email.value, password.value];")
    assert typed == [DEMO_EMAIL, "not-the-password"], typed

    driver.clear("#password")
    driver.type("#password", DEMO_PASSWORD + "\ue007")
    wait_until(driver, MAIN_SCREEN, "the main screen after signing in")


def read_main_screen(driver, pictures):
    assert text(driver, ".account-text span") == DEMO_EMAIL
    wait_until(driver, TEXT, "the link pill", "Connected", args=[".account .status"])

    wait_until(driver, TEXT, "the demo session", "Write the quarterly report",
               args=[".card .row-text strong"])
    now = driver.script(SECTION, args=["Now"])
    assert now["label"] == "Focus session", now

    # The demo session began 12 minutes ago and is planned for 25: its clock
    # counts the time left, and moves on by itself.
    first = text(driver, ".timer")
    assert re.fullmatch(r"1[23]:\d\d left", first), first
    wait_until(driver, f"return document.querySelector('.timer').textContent !== {first!r};",
               "the session clock ticking")

    blocklists = driver.script(BLOCKLISTS)
    assert blocklists == [["News sites", None], ["Social media", "Locked"]], blocklists

    notifications = driver.script(SECTION, args=["Notifications"])
    assert notifications["title"] == "Reminders", notifications
    assert notifications["label"] in (
        "On", "Off", "Off in System Settings", "Not available in this build"), notifications
    assert len(notifications["lines"]) == 1, notifications
    assert re.fullmatch(r"Next: .+, .+|No reminders coming up\.", notifications["lines"][0]), \
        notifications

    # Fonts of texts that only the main screen shows have loaded too.
    driver.script(FONTS_LOADED, asynchronous=True)
    pictures.take(driver, "main")


def open_sign_out_sheet(driver):
    driver.click(".foot-center .text-btn")
    wait_until(driver, SHEET_OPEN, "the sign-out sheet")
    assert text(driver, ".sheet h2") == "Sign out of Zevra?"
    body = text(driver, ".sheet p")
    assert body in ("Reminders stop on this Mac.",
                    "Reminders stop on this Mac. Blocking stays on: the helper keeps "
                    "following this account until you remove it."), body
    buttons = driver.script(TEXTS, args=[".sheet-actions .btn"])
    assert buttons == ["Cancel", "Sign out"], buttons


def sign_out_through_the_sheet(driver, pictures):
    """Cancel closes the sheet and keeps the account; confirming signs out."""
    open_sign_out_sheet(driver)
    pictures.take(driver, "sheet")
    driver.click(".sheet-actions .btn-plain")
    wait_until(driver, SHEET_OPEN, "the sheet closed by Cancel", expected=False)
    assert driver.script(MAIN_SCREEN) is True

    open_sign_out_sheet(driver)
    driver.click(".sheet-actions .btn-primary")
    wait_until(driver, SIGN_IN_SCREEN, "the sign-in screen after signing out")
    assert driver.script(SHEET_OPEN) is False


def check(programs, scheme, pictures):
    scheme_setting = ["--color-scheme", str(PORTAL_COLOR_SCHEME[scheme])]
    with SettingsPortal(programs.portal, scheme_setting), \
            fake_service(programs.fake_service) as service_url, \
            tempfile.TemporaryDirectory(prefix="zevra-screens-") as home:
        env = app_environment(home, service_url)
        with driven_app(programs.app, programs.driver, env) as driver:
            wait_for_page(driver, time.monotonic() + 60)
            check_scheme(driver, scheme)
            sign_in_with_the_form(driver, pictures)
            read_main_screen(driver, pictures)
            sign_out_through_the_sheet(driver, pictures)


def main():
    parser = window_test_arguments()
    parser.add_argument("--portal", required=True, help="the stand-in Settings portal")
    parser.add_argument("--scheme", choices=sorted(GROUND), required=True)
    parser.add_argument("--pictures", required=True, help="folder for the screen pictures")
    options = parser.parse_args()
    for program in ("app", "fake_service", "portal"):
        setattr(options, program, os.path.abspath(getattr(options, program)))
    check(options, options.scheme, Pictures(options.pictures, options.scheme))
    print(f"window screens ({options.scheme}): ok")


if __name__ == "__main__":
    sys.exit(main())
