#!/usr/bin/env python3
"""The page follows the desktop's light/dark and reduced-motion settings while
the app runs, without a reload: the settings come from a stand-in for the
Settings portal on the private bus (the desktop's side), the app and its page
are real, driven through WebKitWebDriver.

Run inside `xvfb-run -a dbus-run-session with_keyring.sh`. Each case starts
the app with a home and GTK settings of its own. Pictures of the window in
light and in dark are left in the test's folder."""

import argparse
import os
import subprocess
import sys
import tempfile
import time

from app_driver import SettingsPortal, WebDriver, free_port, wait_for_page

# A rule of the test's own, so the check does not depend on the page's styles:
# a probe whose colour comes from a prefers-color-scheme media rule, and a mark
# that a reload would wipe.
INSTALL_PROBE = """
const style = document.createElement('style');
style.textContent = '#appearance-probe { color: rgb(1, 2, 3); }' +
  '@media (prefers-color-scheme: dark) { #appearance-probe { color: rgb(250, 251, 252); } }';
document.head.append(style);
const probe = document.createElement('div');
probe.id = 'appearance-probe';
document.body.append(probe);
window.__appearanceMark = 'this page load';
return null;
"""

READ = """
const probe = document.getElementById('appearance-probe');
return {
  dark: matchMedia('(prefers-color-scheme: dark)').matches,
  colour: probe ? getComputedStyle(probe).color : null,
  reduce: matchMedia('(prefers-reduced-motion: reduce)').matches,
  mark: window.__appearanceMark || null,
  visible: document.visibilityState,
  size: [innerWidth, innerHeight],
};
"""

LIGHT_COLOUR, DARK_COLOUR = "rgb(1, 2, 3)", "rgb(250, 251, 252)"


def wait_for(driver, expected, what, seconds=30):
    deadline = time.monotonic() + seconds
    while True:
        seen = driver.script(READ)
        if all(seen[key] == value for key, value in expected.items()):
            return seen
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: expected {expected}, the page shows {seen}")
        time.sleep(0.1)


def looks(dark, reduce):
    return {"dark": dark, "colour": DARK_COLOUR if dark else LIGHT_COLOUR, "reduce": reduce,
            "mark": "this page load"}


def take_picture(name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Zevra$"],
                           capture_output=True, text=True)
    windows = found.stdout.split()
    assert windows, "no visible window to take a picture of"
    time.sleep(1)  # let the page repaint; the picture is for people, not a check
    subprocess.run(["import", "-window", windows[0], os.path.join(os.getcwd(), name)],
                   check=True, timeout=30)


class RunningApp:
    """The app under WebDriver with a home of its own and the given GTK settings."""

    def __init__(self, app, driver_program, gtk_settings):
        self.home = tempfile.TemporaryDirectory(prefix="zevra-appearance-")
        home = self.home.name
        config = os.path.join(home, "config")
        if gtk_settings:
            os.makedirs(os.path.join(config, "gtk-3.0"))
            with open(os.path.join(config, "gtk-3.0", "settings.ini"), "w") as f:
                f.write("[Settings]\n" + "".join(f"{k}={v}\n" for k, v in gtk_settings.items()))
        env = dict(os.environ, ZEVRA_AUTOMATION="1", HOME=home,
                   XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=config,
                   ZEVRA_API_URL="http://127.0.0.1:9", ZEVRA_WEB_URL="http://127.0.0.1:9")
        port = free_port()
        self.driver_process = subprocess.Popen([driver_program, f"--port={port}"], env=env,
                                               stdout=subprocess.DEVNULL)
        self.driver = WebDriver(port)
        deadline = time.monotonic() + 60
        self.driver.wait_ready(deadline)
        self.driver.start(app)
        wait_for_page(self.driver, deadline)
        self.driver.script(INSTALL_PROBE)

    def stop(self):
        self.driver.stop()
        self.driver_process.terminate()
        self.driver_process.wait(timeout=10)
        self.home.cleanup()


def follows_the_portal(app, driver_program, portal_program):
    """Read at start, then followed through the change signal, in place."""
    portal = SettingsPortal(portal_program, ["--color-scheme", "1", "--reduced-motion", "1"])
    running = RunningApp(app, driver_program, {})
    try:
        seen = wait_for(running.driver, dict(looks(dark=True, reduce=True), visible="visible"),
                        "dark at start")
        # The page fills the whole window: no title bar takes a strip of it.
        assert seen["size"] == [380, 700], seen
        take_picture("appearance-dark.png")

        portal.change("color-scheme", 2)
        wait_for(running.driver, looks(dark=False, reduce=True), "light after the switch")
        take_picture("appearance-light.png")
        portal.change("reduced-motion", 0)
        wait_for(running.driver, looks(dark=False, reduce=False), "motion back")
        portal.change("color-scheme", 1)
        wait_for(running.driver, looks(dark=True, reduce=False), "dark again")
        # A key the app does not follow changes nothing.
        portal.change("contrast", 1)
        wait_for(running.driver, looks(dark=True, reduce=False), "unchanged by contrast")
    finally:
        running.stop()
        portal.stop()


def no_preference_leaves_the_theme(app, driver_program, portal_program):
    """The portal's "no preference" hands light/dark and motion back to the
    GTK theme's own settings, also after the portal had overridden them."""
    portal = SettingsPortal(portal_program, ["--color-scheme", "0", "--reduced-motion", "0"])
    running = RunningApp(app, driver_program, {"gtk-application-prefer-dark-theme": "true",
                                                "gtk-enable-animations": "false"})
    try:
        wait_for(running.driver, looks(dark=True, reduce=True), "the theme's dark at start")
        portal.change("color-scheme", 2)
        wait_for(running.driver, looks(dark=False, reduce=True), "light from the portal")
        portal.change("color-scheme", 0)
        wait_for(running.driver, looks(dark=True, reduce=True), "the theme's dark again")
        portal.change("color-scheme", 7)  # unknown values mean no preference
        wait_for(running.driver, looks(dark=True, reduce=True), "the theme's dark kept")
    finally:
        running.stop()
        portal.stop()


def without_a_portal(app, driver_program, portal_program):
    """No portal on the bus, or one that never answers: the window still comes
    up, in the GTK theme's own colours."""
    running = RunningApp(app, driver_program, {"gtk-application-prefer-dark-theme": "true"})
    try:
        wait_for(running.driver, dict(looks(dark=True, reduce=False), visible="visible"),
                 "the theme's dark without a portal")
    finally:
        running.stop()

    portal = SettingsPortal(portal_program, ["--color-scheme", "1", "--silent"])
    running = RunningApp(app, driver_program, {})
    try:
        wait_for(running.driver, dict(looks(dark=False, reduce=False), visible="visible"),
                 "shown, light, while the portal hangs")
    finally:
        running.stop()
        portal.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--driver", default="WebKitWebDriver")
    parser.add_argument("--portal", required=True)
    options = parser.parse_args()
    app, portal = os.path.abspath(options.app), os.path.abspath(options.portal)
    for case in (follows_the_portal, no_preference_leaves_the_theme, without_a_portal):
        case(app, options.driver, portal)
        print(f"{case.__name__}: ok")
    print("desktop appearance: ok")


if __name__ == "__main__":
    sys.exit(main())
