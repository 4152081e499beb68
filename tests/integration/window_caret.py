#!/usr/bin/env python3
"""The focused field's caret blinks like a GTK text field's: after a key press
it blinks, once the desktop's blink timeout has passed without input it stays
shown, and the field keeps its text and selection through that; where the
desktop turns blinking off it is shown steadily from the start.

Run inside `xvfb-run -a dbus-run-session`. The desktop's caret settings come
from GTK's settings file in the throwaway home; the caret is read from the
window's pixels with Xlib, keys are typed with xdotool."""

import contextlib
import ctypes
import os
import subprocess
import sys
import tempfile
import time

from app_driver import (app_environment, driven_app, fake_service, wait_for_page, wait_until,
                        window_test_arguments)

X11 = ctypes.cdll.LoadLibrary("libX11.so.6")
X11.XOpenDisplay.restype = ctypes.c_void_p
X11.XOpenDisplay.argtypes = [ctypes.c_char_p]
X11.XGetImage.restype = ctypes.c_void_p
X11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
X11.XGetPixel.restype = ctypes.c_ulong
X11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
X11.XDestroyImage.argtypes = [ctypes.c_void_p]
X11.XCloseDisplay.argtypes = [ctypes.c_void_p]

ALL_PLANES = ~0 & 0xFFFFFFFFFFFFFFFF
Z_PIXMAP = 2
BLINK_CYCLE_MS = 600  # shown 300 ms, hidden 300 ms
BLINK_TIMEOUT_S = 2
# The app's timer that ends the blinking counts whole seconds: the caret
# settles up to 3/4 s after the timeout. Waiting this long without input
# leaves it settled.
SETTLE_S = BLINK_TIMEOUT_S + 1.5

# The focused field's text, and the text selected in it.
FIELD = "return [document.activeElement.value, String(getSelection())];"


class CaretReader:
    """Tells whether a dark caret is drawn in a region of the window (the
    empty email field, white in the light look)."""

    def __init__(self, window, region):
        self.display = X11.XOpenDisplay(None)
        assert self.display, "cannot open the X display"
        self.window = window
        self.x, self.y, self.width, self.height = region

    def shown(self):
        image = X11.XGetImage(self.display, self.window, self.x, self.y, self.width, self.height,
                              ALL_PLANES, Z_PIXMAP)
        assert image, "cannot read the window's pixels"
        try:
            for y in range(self.height):
                for x in range(self.width):
                    pixel = X11.XGetPixel(image, x, y)
                    red, green, blue = (pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255
                    if red + green + blue < 3 * 100:
                        return True
            return False
        finally:
            X11.XDestroyImage(image)

    def samples(self, seconds):
        """What the caret looked like every 50 ms for `seconds`."""
        seen = []
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            seen.append(self.shown())
            time.sleep(0.05)
        return seen

    def close(self):
        X11.XCloseDisplay(self.display)


def write_gtk_settings(home, lines):
    folder = os.path.join(home, "config", "gtk-3.0")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "settings.ini"), "w") as f:
        f.write("[Settings]\n" + "".join(line + "\n" for line in lines))


def zevra_window():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Zevra$"],
                           capture_output=True, text=True)
    windows = [int(w) for w in found.stdout.split()]
    assert len(windows) <= 1, f"expected one Zevra window, found {windows}"
    return windows[0] if windows else None


def email_field_caret(driver):
    """A reader for the empty, focused email field's text area, once the
    window is on screen with the sign-in screen laid out."""
    deadline = time.monotonic() + 30
    while True:
        window = zevra_window()
        rect = driver.script(
            "const field = document.activeElement;"
            "if (!field || field.type !== 'email' || field.value !== '') return null;"
            "const r = field.getBoundingClientRect();"
            "return [Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height)];")
        if window and rect and rect[2] > 200:
            break
        assert time.monotonic() < deadline, f"no focused, empty email field on screen: {rect}"
        time.sleep(0.1)
    left, top, width, height = rect
    # With no window manager under Xvfb, the keyboard goes where it is put.
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], check=True)
    # The field's inner left part, inside its border and focus ring.
    return CaretReader(window, (left + 6, top + 8, min(40, width - 12), height - 16))


def press(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)


def type_and_erase(driver):
    """Moves the caret and back, leaving the field empty; returns once the
    page has had both keys."""
    type_text("a")
    wait_until(driver, FIELD, "the typed key", expected=["a", ""])
    press("BackSpace")
    wait_until(driver, FIELD, "the erasing key", expected=["", ""])


@contextlib.contextmanager
def started(app, driver_program, service_url, gtk_settings):
    with tempfile.TemporaryDirectory(prefix="zevra-caret-") as home:
        write_gtk_settings(home, gtk_settings)
        with driven_app(app, driver_program, app_environment(home, service_url)) as driver:
            yield driver


def blinks_then_settles(app, driver_program, service_url):
    with started(app, driver_program, service_url,
                 [f"gtk-cursor-blink-time={BLINK_CYCLE_MS}",
                  f"gtk-cursor-blink-timeout={BLINK_TIMEOUT_S}"]) as driver:
        wait_for_page(driver, time.monotonic() + 60)
        caret = email_field_caret(driver)
        try:
            type_and_erase(driver)
            fresh = caret.samples(1.2)
            assert True in fresh and False in fresh, f"the caret did not blink: {fresh}"

            time.sleep(SETTLE_S)
            settled = caret.samples(2 * BLINK_CYCLE_MS / 1000 + 0.3)
            assert all(settled), f"the caret did not stay shown: {settled}"

            type_and_erase(driver)
            again = caret.samples(1.2)
            assert True in again and False in again, f"a key did not restart the blinking: {again}"
            time.sleep(SETTLE_S)
            assert all(caret.samples(1.0)), "the caret did not settle again"
        finally:
            caret.close()

        # Settling keeps what the field holds and what is selected in it.
        type_text("abcdef")
        press("Left", "Left", "shift+Left")
        wait_until(driver, FIELD, "the text typed, its 'd' selected", expected=["abcdef", "d"])
        time.sleep(SETTLE_S)
        field = driver.script(FIELD)
        assert field == ["abcdef", "d"], f"the field holds {field} after settling"
        type_text("X")
        wait_until(driver, FIELD, "the selection typed over", expected=["abcXef", ""])


def steady_without_blinking(app, driver_program, service_url):
    with started(app, driver_program, service_url, ["gtk-cursor-blink=false"]) as driver:
        wait_for_page(driver, time.monotonic() + 60)
        caret = email_field_caret(driver)
        try:
            steady = caret.samples(2 * 1.2)
            assert all(steady), f"the caret was not shown steadily: {steady}"
        finally:
            caret.close()


def main():
    parser = window_test_arguments()
    args = parser.parse_args()
    with fake_service(args.fake_service) as service_url:
        blinks_then_settles(args.app, args.driver, service_url)
        steady_without_blinking(args.app, args.driver, service_url)
    print("window_caret: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
