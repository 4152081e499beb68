#!/usr/bin/env python3
"""Drives the real app through WebKitWebDriver: the page loads under its
content-security policy and the command bridge answers from native code.

Run inside `xvfb-run -a dbus-run-session`; the app's folders live in a
temporary directory and the driver listens on a free port."""

import json
import os
import sys
import tempfile
import time

from app_driver import app_environment, driven_app, fake_service, invoke, wait_for_page, window_test_arguments


FETCH = """
const done = arguments[arguments.length - 1];
Promise.all([fetch('/'), fetch('/no/such/file.js')]).then(
  ([root, missing]) => done({root: root.status, missing: missing.status,
                             policy: root.headers.get('content-security-policy')}),
  (error) => done({error: String(error)}));
"""

# A fetch to another origin is refused by the policy (not merely unanswered):
# the page sees a security-policy violation naming the blocked address.
FOREIGN_FETCH = """
const done = arguments[arguments.length - 1];
let fetched = false;
document.addEventListener('securitypolicyviolation',
  (event) => done({fetched, directive: event.effectiveDirective, blocked: event.blockedURI}));
fetch('http://127.0.0.1:9/elsewhere').then(() => { fetched = true; }, () => {});
setTimeout(() => done({fetched, directive: null}), 5000);
"""

# The page's fonts arrive through the scheme under the policy.
FONTS = """
const done = arguments[arguments.length - 1];
document.fonts.load('16px "Inter Variable"').then(
  (faces) => done({loaded: faces.length, status: [...document.fonts].map((f) => f.status)}),
  (error) => done({error: String(error)}));
"""

# Keeps every view the page receives.
RECORD_VIEWS = """
window.__views = [];
window.__ZEVRA_BRIDGE__.listen('state', (view) => window.__views.push(view));
"""

WAIT_FOR_SESSION = """
const done = arguments[arguments.length - 1];
const look = () => {
  const view = window.__views.find((v) => v.link === 'connected' && v.session);
  view ? done(view) : setTimeout(look, 50);
};
look();
"""

LISTEN = """
window.__autostartSeen = [];
window.__ZEVRA_BRIDGE__.listen('state', (view) => window.__autostartSeen.push(view.autostart));
"""

WAIT_FOR_AUTOSTART = """
const done = arguments[arguments.length - 1];
const look = () => window.__autostartSeen.includes(true) ? done(true) : setTimeout(look, 50);
look();
"""


def sign_in_through_the_page(driver):
    """The password sign-in reaches the service, and the sync loop follows the
    account at once: the page sees the link connected with the focus session."""
    driver.script(RECORD_VIEWS)
    refused = invoke(driver, "sign_in", {"email": "demo@zevra.example", "password": "nope"})
    assert refused == {"ok": False, "error": "Wrong email or password."}, refused
    empty = invoke(driver, "sign_in", {"email": "  ", "password": "x"})
    assert empty == {"ok": False, "error": "Enter your email and password."}, empty

    signed_in = invoke(driver, "sign_in", {"email": " DEMO@Zevra.example ", "password": "focus-demo"})
    assert signed_in == {"ok": True, "value": None}, signed_in
    view = driver.script(WAIT_FOR_SESSION, asynchronous=True)
    assert view["email"] == "demo@zevra.example", view
    assert view["session"]["title"] == "Write the quarterly report", view
    assert [b["name"] for b in view["blocks"]] == ["News sites", "Social media"], view


def check(app, driver_program, fake_service_program):
    with fake_service(fake_service_program) as service_url, \
            tempfile.TemporaryDirectory(prefix="zevra-e2e-") as home, \
            driven_app(app, driver_program, app_environment(home, service_url)) as driver:
        check_app(driver, app, home, service_url)


def check_app(driver, app, home, service_url):
    deadline = time.monotonic() + 60
    title = wait_for_page(driver, deadline)
    assert title == "Zevra", f"document title {title!r}"

    # The policy is in force: the page may not evaluate strings.
    evaluated = driver.script(
        "try { eval('1'); return 'evaluated'; } catch (e) { return e.name; }")
    assert evaluated == "EvalError", f"eval under the policy gave {evaluated!r}"
    assert driver.script("return window.isSecureContext;") is True

    state = invoke(driver, "get_state", {})
    assert state["ok"], state
    assert "link" in state["value"], state

    unknown = invoke(driver, "no_such_command", {})
    assert not unknown["ok"], unknown
    assert isinstance(unknown["error"], str) and "no_such_command" in unknown["error"]

    # The scheme answers the table's files only, the document with its policy.
    served = driver.script(FETCH, asynchronous=True)
    assert served["root"] == 200 and served["missing"] == 404, served
    assert served["policy"].startswith("default-src 'self';"), served
    assert "connect-src zevra://app;" in served["policy"], served
    assert "'sha256-" in served["policy"], served

    foreign = driver.script(FOREIGN_FETCH, asynchronous=True)
    assert not foreign["fetched"] and foreign["directive"] == "connect-src", foreign
    fonts = driver.script(FONTS, asynchronous=True)
    assert fonts.get("loaded", 0) >= 1 and "loaded" in fonts["status"], fonts
    script_loaded = driver.script(
        "return [...document.scripts].some((s) => s.src.startsWith('zevra://app/'));")
    assert script_loaded is True

    # The view never leaves the app's own page: a script that sends it
    # to another address, or opens one in a new window, changes nothing.
    elsewhere = json.dumps(service_url + "/elsewhere")
    driver.script(f"location.assign({elsewhere}); window.open({elsewhere}); return null;")
    time.sleep(1)
    href = driver.script("return location.href;")
    assert href == "zevra://app/index.html", href
    assert invoke(driver, "get_state", {})["ok"]

    # Events reach listeners; the login item is a real autostart entry.
    driver.script(LISTEN)
    assert invoke(driver, "set_autostart", {"on": True}) == {"ok": True, "value": None}
    seen = driver.script(WAIT_FOR_AUTOSTART, asynchronous=True)
    assert seen is True, seen
    entry = os.path.join(home, "config", "autostart", "app.zevra.desktop.desktop")
    with open(entry, encoding="utf-8") as f:
        assert f'Exec="{app}" --hidden\n' in f.read()
    assert invoke(driver, "set_autostart", {"on": False})["ok"]
    assert not os.path.exists(entry)

    bad = invoke(driver, "ready", {"hour12": "yes"})
    assert not bad["ok"] and "hour12" in bad["error"], bad
    assert invoke(driver, "ready", {"hour12": False}) == {"ok": True, "value": None}

    sign_in_through_the_page(driver)


def main():
    parser = window_test_arguments()
    options = parser.parse_args()
    check(os.path.abspath(options.app), options.driver, os.path.abspath(options.fake_service))
    print("window e2e: ok")


if __name__ == "__main__":
    sys.exit(main())
