"""Drives the real app's window through WebKitWebDriver, against the local fake
service: the pieces the window scripts share."""

import argparse
import base64
import contextlib
import json
import os
import socket
import subprocess
import time
import urllib.error
import urllib.request

# The app's id, which names its data folder and its desktop files.
BUNDLE_ID = "app.zevra.desktop"

# The W3C key under which the driver names an element.
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


def window_test_arguments():
    """The command line every window test against the fake service takes:
    the app, the driver and the fake service; a test adds its own."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--driver", default="WebKitWebDriver")
    parser.add_argument("--fake-service", required=True)
    return parser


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

    def script(self, source, asynchronous=False, args=()):
        kind = "async" if asynchronous else "sync"
        return self.request("POST", f"/session/{self.session}/execute/{kind}",
                            {"script": source, "args": list(args)})

    def element(self, css):
        found = self.request("POST", f"/session/{self.session}/element",
                             {"using": "css selector", "value": css})
        return found[ELEMENT]

    def click(self, css):
        self.request("POST", f"/session/{self.session}/element/{self.element(css)}/click", {})

    def clear(self, css):
        self.request("POST", f"/session/{self.session}/element/{self.element(css)}/clear", {})

    def type(self, css, text):
        self.request("POST", f"/session/{self.session}/element/{self.element(css)}/value",
                     {"text": text})

    def perform(self, *sources):
        """Runs input actions (W3C action sources) and lets go of every key
        and button afterwards."""
        self.request("POST", f"/session/{self.session}/actions", {"actions": list(sources)})
        self.request("DELETE", f"/session/{self.session}/actions")

    def drag(self, start, end):
        """Presses the mouse's first button at `start` (x, y in the viewport),
        moves to `end` and lets go, as a user selecting text does."""
        def move(point, duration):
            return {"type": "pointerMove", "origin": "viewport", "duration": duration,
                    "x": round(point[0]), "y": round(point[1])}
        self.perform({"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                      "actions": [move(start, 0), {"type": "pointerDown", "button": 0},
                                  move(end, 200), {"type": "pointerUp", "button": 0}]})

    def chord(self, *keys):
        """Presses the keys together (WebDriver key codes), then lets go."""
        self.perform({"type": "key", "id": "keyboard",
                      "actions": [{"type": "keyDown", "value": key} for key in keys]
                      + [{"type": "keyUp", "value": key} for key in reversed(keys)]})

    def screenshot(self, path):
        """The page as the window shows it, as a PNG file."""
        picture = self.request("GET", f"/session/{self.session}/screenshot")
        with open(path, "wb") as f:
            f.write(base64.b64decode(picture))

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


def invoke(driver, name, args):
    return driver.script(INVOKE % (json.dumps(name), json.dumps(args)), asynchronous=True)


# A bound on waits for the window and the page: generous, the CI machine is
# small and busy, and runs the tests under the sanitizers too.
WAIT = 30


def wait_until(driver, source, what, expected=True, args=()):
    """Polls a page script until it returns `expected`; fails naming `what`
    and what the page last gave. What a key or a click changes reaches the
    page after the input returns: read it with this, never once."""
    deadline = time.monotonic() + WAIT
    value = None
    while time.monotonic() < deadline:
        value = driver.script(source, args=args)
        if value == expected:
            return
        time.sleep(0.1)
    raise AssertionError(f"{what}: still {value!r} after {WAIT} s")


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


@contextlib.contextmanager
def fake_service(program):
    """The local fake service on a free loopback port; yields its address."""
    service, url = start_fake_service(program)
    try:
        yield url
    finally:
        service.terminate()
        service.wait(timeout=10)


class SettingsPortal:
    """The stand-in for the desktop's Settings portal on the private bus;
    `change` switches a setting as the desktop would."""

    def __init__(self, program, args):
        self.process = subprocess.Popen([program, *args], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        ready = self.process.stdout.readline().strip()
        assert ready == "ready", f"the fake portal did not start: {ready!r}"

    def change(self, key, value):
        self.process.stdin.write(f"{key} {value}\n")
        self.process.stdin.flush()
        assert self.process.stdout.readline().strip() == f"changed {key}"

    def stop(self):
        self.process.stdin.close()
        self.process.wait(timeout=10)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.stop()


def write_program(path, text):
    """Writes a program the tests run (a fake prompt, a fixture script, a
    launcher); a path in `text` that is not UTF-8 is written as os.fsdecode
    gave it."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write(text)
    os.chmod(path, 0o755)


def app_environment(home, service_url):
    """The app's environment: its folders under `home`, the fake service for
    both the API and the web site, automation allowed."""
    env = dict(os.environ,
               ZEVRA_AUTOMATION="1",
               HOME=home,
               XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"),
               ZEVRA_FOCUS_VAR_DIR=os.path.join(home, "helper"),
               ZEVRA_API_URL=service_url,
               ZEVRA_WEB_URL=service_url)
    env.pop("ZEVRA_FOCUS_ROOT", None)
    return env


@contextlib.contextmanager
def driven_app(app, driver_program, env, wrapper=(), stderr=None):
    """Starts WebKitWebDriver on a free port with `env` and the app under it;
    yields the driver once the session is open. The app ends with the session.
    `wrapper` is a command that the driver runs under (with the app it starts);
    `stderr`, when given, is the file both write their errors to."""
    port = free_port()
    driver_process = subprocess.Popen([*wrapper, driver_program, f"--port={port}"], env=env,
                                      stdout=subprocess.DEVNULL, stderr=stderr)
    driver = WebDriver(port)
    try:
        driver.wait_ready(time.monotonic() + 60)
        driver.start(app)
        yield driver
    finally:
        driver.stop()
        driver_process.terminate()
        driver_process.wait(timeout=10)
