"""Launches the app and the bare-window floor alternately and compares them.

Each launch gets a private Xvfb display, D-Bus session, home and keyring; the
app talks only to a local fake service on 127.0.0.1. Prints min, median and
max of every figure and the median ratio app / floor.
"""
import argparse
import json
import os
import signal
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
WITH_KEYRING = os.path.join(ROOT, "tests", "integration", "with_keyring.sh")
DEMO_TOKEN = "demo-token-0f3a9c"


def start_fake_service(build):
    service = subprocess.Popen([os.path.join(build, "zevra-fake-service"), "--port", "0"],
                               stdout=subprocess.PIPE, text=True)
    port = service.stdout.readline().strip().removeprefix("port=")
    return service, f"http://127.0.0.1:{port}"


def start_display():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    return xvfb, f":{number}"


def launch_command(kind, build, api_base, floor_page, floor_view, measure_options):
    """The command that launches `kind` ("floor", "app signed out" or "app
    signed in") under measure.py in a private D-Bus session and keyring."""
    bench = os.path.join(build, "bench")
    measure = [sys.executable, os.path.join(HERE, "measure.py"),
               "--watch", os.path.join(bench, "zevra-bench-map-watch"), *measure_options]
    if kind == "app signed in":
        measure += ["--store-token", os.path.join(bench, "zevra-bench-store-token"), api_base,
                    DEMO_TOKEN]
    if kind == "floor":
        command = [os.path.join(bench, "zevra-bench-floor"), floor_page, floor_view]
    else:
        command = [os.path.join(build, "zevra")]
    return ["dbus-run-session", "--", WITH_KEYRING, *measure, "--", *command]


def display_env(display, api_base):
    """The environment of a launch on `display` against the service at `api_base`."""
    env = dict(os.environ, DISPLAY=display, ZEVRA_API_URL=api_base, ZEVRA_WEB_URL=api_base)
    env.pop("ZEVRA_DESKTOP_DIR", None)
    return env


def launch(kind, args, api_base):
    options = ["--settle", str(args.settle), "--idle", str(args.idle), "--quiet", str(args.quiet)]
    if kind != "floor":
        options.append("--close")
    command = launch_command(kind, args.build, api_base, args.page,
                             os.path.join(HERE, "floor_view.json"), options)
    xvfb, display = start_display()
    try:
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              env=display_env(display, api_base),
                              timeout=2 * (args.quiet + args.idle) + 120)
    finally:
        xvfb.terminate()
        xvfb.wait()
    lines = [line for line in done.stdout.splitlines() if line.startswith("{")]
    if not lines:
        raise SystemExit(f"{kind}: the launch failed\n{done.stderr}")
    return json.loads(lines[-1])


def figures(run):
    memory = run["memory"]
    row = {
        "launch → mapped (ms)": run["launch_ms"],
        "PSS, all processes (MB)": sum(m["pss"] for m in memory.values()) / 1024,
        "USS, all processes (MB)": sum(m["uss"] for m in memory.values()) / 1024,
    }
    for role in ("app", "web", "network"):
        if role in memory:
            row[f"  PSS / USS {role} (MB)"] = (memory[role]["pss"] / 1024,
                                               memory[role]["uss"] / 1024)
    row["idle CPU (%)"] = run["cpu_percent"]
    row["wake-ups per second"] = run["wakeups_per_s"]
    row["threads"] = run["threads"]
    if "closed" in run:
        row["idle CPU, window closed (%)"] = run["closed"]["cpu_percent"]
        row["wake-ups/s, window closed"] = run["closed"]["wakeups_per_s"]
    return row


def spread(values):
    if isinstance(values[0], tuple):
        return " / ".join(f"{statistics.median(v):.1f}" for v in zip(*values))
    return (f"{min(values):8.2f} {statistics.median(values):8.2f} {max(values):8.2f}")


def report(results):
    kinds = list(results)
    rows = list(dict.fromkeys(name for kind in kinds for name in figures(results[kind][0])))
    for kind in kinds:
        print(f"\n{kind} ({len(results[kind])} launches)        min   median      max")
        table = [figures(run) for run in results[kind]]
        for name in rows:
            values = [row[name] for row in table if name in row]
            if values:
                print(f"  {name:30} {spread(values)}")
    floor = [figures(run) for run in results["floor"]]
    print("\nmedian ratio app / floor")
    for kind in kinds[1:]:
        table = [figures(run) for run in results[kind]]
        cells = []
        for name in ("launch → mapped (ms)", "PSS, all processes (MB)", "USS, all processes (MB)"):
            app = statistics.median(row[name] for row in table)
            base = statistics.median(row[name] for row in floor)
            cells.append(f"{name.split(' (')[0]} {app / base:.2f}")
        print(f"  {kind:15} " + ", ".join(cells))


def print_wakers(wakers):
    for name, rate in wakers:
        print(f"    {rate:6.2f}/s {name}", file=sys.stderr)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--page", default=os.path.join(ROOT, "ui", "dist"))
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--settle", type=float, default=8)
    parser.add_argument("--idle", type=float, default=30)
    parser.add_argument("--quiet", type=float, default=12)
    parser.add_argument("--verbose", action="store_true", help="name the busiest threads")
    args = parser.parse_args()
    # A stop signal unwinds like an error, so the display and service end too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))

    kinds = ["floor", "app signed out", "app signed in"]
    results = {kind: [] for kind in kinds}
    service, api_base = start_fake_service(args.build)
    try:
        for round_number in range(args.rounds):
            # The order turns each round so no kind always follows the same one.
            order = kinds[round_number % 3:] + kinds[:round_number % 3]
            for kind in order:
                run = launch(kind, args, api_base)
                results[kind].append(run)
                print(f"round {round_number + 1}, {kind}: {run['launch_ms']:.0f} ms, "
                      f"{run['cpu_percent']:.2f} % CPU, {run['wakeups_per_s']:.1f} wake-ups/s",
                      file=sys.stderr, flush=True)
                if args.verbose:
                    print_wakers(run["wakers"])
                    if "closed" in run:
                        print("    window closed:", file=sys.stderr)
                        print_wakers(run["closed"]["wakers"])
    finally:
        service.terminate()
        service.wait()
    report(results)


if __name__ == "__main__":
    main()
