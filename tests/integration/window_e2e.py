#!/usr/bin/env python3
"""Drives the real app through WebKitWebDriver: the page loads under its
content-security policy and the command bridge answers from native code.

Run inside `xvfb-run -a dbus-run-session`; the app's folders live in a
temporary directory and the driver listens on a free port."""

import argparse
import contextlib
import json
import os
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebDriver:
    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"
        self.session = None

    def request(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=60) as response:
                return json.loads(response.read())["value"]
        except urllib.error.HTTPError as error:
            raise AssertionError(f"{method} {path}: {error.read().decode()}") from None

    def wait_ready(self, deadline):
        while time.monotonic() < deadline:
            try:
                if self.request("GET", "/status").get("ready"):
                    return
            except (OSError, AssertionError):
                pass
            time.sleep(0.1)
        raise AssertionError("the WebDriver did not start")

    def start(self, app):
        caps = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": app, "args": []}}}}
        self.session = self.request("POST", "/session", caps)["sessionId"]

    def script(self, source, asynchronous=False):
        kind = "async" if asynchronous else "sync"
        return self.request("POST", f"/session/{self.session}/execute/{kind}",
                            {"script": source, "args": []})

    def stop(self):
        if self.session:
            try:
                self.request("DELETE", f"/session/{self.session}")
            except (OSError, AssertionError):
                pass


INVOKE = """
const done = arguments[arguments.length - 1];
window.__ZEVRA_BRIDGE__.invoke(%s, %s).then(
  (value) => done({ok: true, value}),
  (error) => done({ok: false, error}));
"""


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


def invoke(driver, name, args):
    return driver.script(INVOKE % (json.dumps(name), json.dumps(args)), asynchronous=True)


def wait_for_page(driver, deadline):
    while time.monotonic() < deadline:
        loaded = driver.script(
            "return document.readyState === 'complete' && !!document.getElementById('root') "
            "&& !!window.__ZEVRA_BRIDGE__ ? document.title : null;")
        if loaded is not None:
            return loaded
        time.sleep(0.1)
    raise AssertionError("the page did not load")


def start_fake_service(program):
    service = subprocess.Popen([program, "--port", "0"], stdout=subprocess.PIPE, text=True)
    first = service.stdout.readline().strip()
    assert first.startswith("port="), first
    return service, f"http://127.0.0.1:{first[len('port='):]}"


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


@contextlib.contextmanager
def driven_app(app, driver_program, env):
    """The app started by a WebDriver session in the given environment."""
    port = free_port()
    driver_process = subprocess.Popen([driver_program, f"--port={port}"], env=env,
                                      stdout=subprocess.DEVNULL)
    driver = WebDriver(port)
    try:
        driver.wait_ready(time.monotonic() + 60)
        driver.start(app)
        yield driver
    finally:
        driver.stop()
        driver_process.terminate()
        driver_process.wait(timeout=10)


def check(app, driver_program, fake_service_program):
    fake_service, service_url = start_fake_service(fake_service_program)
    try:
        check_with_service(app, driver_program, service_url)
    finally:
        fake_service.terminate()
        fake_service.wait(timeout=10)


def check_with_service(app, driver_program, service_url):
    with tempfile.TemporaryDirectory(prefix="zevra-e2e-") as home:
        env = dict(os.environ,
                   ZEVRA_AUTOMATION="1",
                   HOME=home,
                   XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"),
                   ZEVRA_FOCUS_VAR_DIR=os.path.join(home, "helper"),
                   ZEVRA_API_URL=service_url,
                   ZEVRA_WEB_URL=service_url)
        env.pop("ZEVRA_FOCUS_ROOT", None)
        with driven_app(app, driver_program, env) as driver:
            title = wait_for_page(driver, time.monotonic() + 60)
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
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--driver", default="WebKitWebDriver")
    parser.add_argument("--fake-service", required=True)
    options = parser.parse_args()
    check(os.path.abspath(options.app), options.driver, os.path.abspath(options.fake_service))
    print("window e2e: ok")


if __name__ == "__main__":
    sys.exit(main())
