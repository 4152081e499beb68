#!/usr/bin/env python3
"""The start command run while an earlier start's demo runs: it uses the fake
service already on the port, starts no second one and hands over to the
running app, which shows its window. With another program on the port it
says so and how to choose another port, and starts nothing.

Run inside `xvfb-run -a dbus-run-session` with with_keyring.sh (a throwaway
home and keyring). The start command runs from a scripts folder of its own
whose set-up and build have nothing to do, on the programs already built; the
fake service program there notes each start."""

import argparse
import contextlib
import http.server
import os
import signal
import socket
import subprocess
import sys
import tempfile
import threading

from window_lifecycle import request_close, wait_until

TAKEN = ("Port {port} on 127.0.0.1 is taken by another program, not the local fake "
         "service. Choose another with ZEVRA_DEMO_PORT=<port> bash scripts/start.sh\n")


def executable(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o755)


def stage(scratch, source, app, service):
    """scripts/start.sh beside a set-up and a build that do nothing, and a
    build folder with the app and a fake service that notes each start in
    `starts`. Returns the start command, the build folder and that file."""
    scripts, build = os.path.join(scratch, "scripts"), os.path.join(scratch, "build")
    os.makedirs(scripts)
    os.makedirs(build)
    os.symlink(os.path.join(source, "scripts", "start.sh"), os.path.join(scripts, "start.sh"))
    for step in ("setup.sh", "build.sh"):
        executable(os.path.join(scripts, step), "#!/bin/sh\n")
    os.symlink(app, os.path.join(build, "zevra"))
    starts = os.path.join(scratch, "starts")
    executable(os.path.join(build, "zevra-fake-service"),
               f'#!/bin/sh\necho started >>"{starts}"\nexec "{service}" "$@"\n')
    return os.path.join(scripts, "start.sh"), build, starts


def service_starts(starts):
    if not os.path.exists(starts):
        return 0
    with open(starts) as f:
        return len(f.readlines())


def windows(*options):
    found = subprocess.run(["xdotool", "search", *options, "--name", "^Zevra$"],
                           capture_output=True, text=True)
    return [int(w) for w in found.stdout.split()]


def read(path):
    with open(path) as f:
        return f.read()


class PagesOfItsOwn(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b"<html><body><p>Another program's page.</p></body></html>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


@contextlib.contextmanager
def web_server():
    server = http.server.HTTPServer(("127.0.0.1", 0), PagesOfItsOwn)
    serving = threading.Thread(target=server.serve_forever)
    serving.start()
    try:
        yield server.server_address[1]
    finally:
        server.shutdown()
        serving.join()
        server.server_close()


@contextlib.contextmanager
def silent_listener():
    """Takes connections (the system does, into its backlog) and never answers."""
    with socket.socket() as listener:
        listener.bind(("127.0.0.1", 0))
        listener.listen(8)
        yield listener.getsockname()[1]


def second_start_shows_the_window(start, env, starts):
    shown = windows("--onlyvisible")
    assert len(shown) == 1, f"the first start shows {len(shown)} windows"
    window = shown[0]
    request_close(window)
    wait_until(lambda: not windows("--onlyvisible"), "the close request hid the window")

    second = subprocess.run([start], env=env, capture_output=True, text=True, timeout=120)
    assert second.returncode == 0, f"the second start ended with {second.returncode}: " \
                                   f"{second.stderr}"
    url = f"http://127.0.0.1:{env['ZEVRA_DEMO_PORT']}"
    lines = second.stdout.splitlines()
    assert lines[:2] == [f"Local fake service already running on {url}",
                         "Sign in to the app as demo@zevra.example with the password "
                         "focus-demo."], second.stdout
    assert service_starts(starts) == 1, "the second start started a fake service"
    wait_until(lambda: windows("--onlyvisible") == [window],
               "the second start showed the running app's window")


def taken_port_named(start, env, starts):
    for listener in (web_server, silent_listener):
        with listener() as port:
            ended = subprocess.run([start], env={**env, "ZEVRA_DEMO_PORT": str(port)},
                                   capture_output=True, text=True, timeout=120)
        what = listener.__name__
        assert ended.returncode == 1, f"{what}: the start ended with {ended.returncode}"
        assert ended.stderr == TAKEN.format(port=port), f"{what}: {ended.stderr!r}"
        assert service_starts(starts) == 1, f"{what}: the start started a fake service"


def stop_children(pid):
    found = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True)
    for child in found.stdout.split():
        os.kill(int(child), signal.SIGTERM)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--app", required=True)
    parser.add_argument("--fake-service", required=True)
    options = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="zevra-start-") as scratch:
        start, build, starts = stage(scratch, os.path.abspath(options.source),
                                     os.path.abspath(options.app),
                                     os.path.abspath(options.fake_service))
        # The first start on a port the system picks, the second on that port.
        env = dict(os.environ, ZEVRA_BUILD_DIR=build, ZEVRA_DEMO_PORT="0",
                   ZEVRA_FOCUS_VAR_DIR=os.path.join(os.environ["HOME"], "helper"))
        for name in ("ZEVRA_API_URL", "ZEVRA_WEB_URL", "ZEVRA_AUTOMATION", "ZEVRA_FOCUS_ROOT"):
            env.pop(name, None)

        output = os.path.join(scratch, "first.out")
        with open(output, "w") as out:
            first = subprocess.Popen([start], env=env, stdout=out)
        try:
            wait_until(lambda: "Demo sign-in" in read(output) or first.poll() is not None,
                       "the first start started the fake service", seconds=90)
            assert first.poll() is None, f"the first start ended: {read(output)}"
            wait_until(lambda: windows("--onlyvisible"), "the first start showed the window",
                       seconds=90)

            banner = read(output).splitlines()[0]
            assert banner.startswith("Local fake service on http://127.0.0.1:"), banner
            port = banner.rsplit(":", 1)[1]
            second_start_shows_the_window(start, {**env, "ZEVRA_DEMO_PORT": port}, starts)
            taken_port_named(start, env, starts)
            assert first.poll() is None, "the first start ended"
        finally:
            # The first start's app and fake service; the start then ends.
            stop_children(first.pid)
            first.wait(timeout=60)
    print("start twice: ok")


if __name__ == "__main__":
    sys.exit(main())
