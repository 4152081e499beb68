#!/usr/bin/env python3
"""The web view leaves no data of its own in the user's folders: a session of
the real app under a throwaway home, signed in against the local fake service
and driven through WebKitWebDriver, creates the app's own data folder and no
WebKit folder beside it (~/.local/share/zevra, ~/.cache/zevra).

Run inside `xvfb-run -a dbus-run-session with_keyring.sh`."""

import os
import sys
import tempfile
import time

from app_driver import app_environment, driven_app, fake_service, invoke, wait_for_page, window_test_arguments

BUNDLE_ID = "app.zevra.desktop"

WAIT_FOR_CONNECTED = """
const done = arguments[arguments.length - 1];
const look = () => window.__ZEVRA_BRIDGE__.invoke('get_state', {}).then(
  (view) => view.link === 'connected' ? done(true) : setTimeout(look, 100),
  (error) => done(String(error)));
look();
"""


def tree(folder):
    """Every path under `folder`, relative to it."""
    found = []
    for root, folders, files in os.walk(folder):
        for name in folders + files:
            found.append(os.path.relpath(os.path.join(root, name), folder))
    return sorted(found)


def session(app, driver_program, env):
    """Loads the page, signs in and waits for the account to be followed."""
    with driven_app(app, driver_program, env) as driver:
        wait_for_page(driver, time.monotonic() + 60)
        signed_in = invoke(driver, "sign_in", {"email": "demo@zevra.example",
                                               "password": "focus-demo"})
        assert signed_in == {"ok": True, "value": None}, signed_in
        connected = driver.script(WAIT_FOR_CONNECTED, asynchronous=True)
        assert connected is True, connected


def main():
    parser = window_test_arguments()
    options = parser.parse_args()
    with fake_service(options.fake_service) as service_url, \
            tempfile.TemporaryDirectory(prefix="zevra-web-data-") as home:
        # The desktop's default folders: ~/.local/share and ~/.cache.
        env = app_environment(home, service_url)
        env.pop("XDG_DATA_HOME")
        env.pop("XDG_CACHE_HOME", None)
        session(options.app, options.driver, env)

        data_home = os.path.join(home, ".local", "share")
        assert os.path.isdir(os.path.join(data_home, BUNDLE_ID)), tree(home)
        stray = [folder for folder in (os.path.join(data_home, "zevra"),
                                       os.path.join(home, ".cache", "zevra"))
                 if os.path.exists(folder)]
        assert not stray, f"web data written to {stray}: {tree(home)}"
    print("web data: ok")


if __name__ == "__main__":
    sys.exit(main())
