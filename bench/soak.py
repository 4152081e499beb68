"""A long run of the app beside its floor, both with the window shown.

The app, signed in to the demo account with its running session against the
local fake service, and the bare-window floor, showing the same page with the
same signed-in view (its session started when the service's one started),
run side by side for the same time, each on its own Xvfb display, D-Bus
session, home and keyring. Every process's anonymous memory is sampled at the
same interval; the report gives, per process, the first and last sample and
the slope of a least-squares line through all of them. Run on demand, never in
CI.
"""
import argparse
import json
import os
import signal
import subprocess
import sys
import tempfile
import threading
import urllib.request
from datetime import datetime

from bench import (DEMO_TOKEN, HERE, ROOT, display_env, launch_command, start_display,
                   start_fake_service)

KINDS = ("app signed in", "floor")
DEMO_EMAIL = "demo@zevra.example"
ROLES = ("app", "web", "network")
# JavaScriptCore's options that leave its collection timers no time to run, so
# only allocation starts a collection in the web process: the case of the runs
# where its collector fell quiet, made certain. Whatever garbage the page makes
# then shows as growth within minutes.
QUIET_COLLECTOR = {"JSC_percentCPUPerMBForEdenTimer": "0", "JSC_percentCPUPerMBForFullTimer": "0"}


def demo_session_start_ms(api_base):
    """When the demo account's session started, as the service tells the app."""
    request = urllib.request.Request(f"{api_base}/api/focus/state/",
                                     headers={"Authorization": f"Bearer {DEMO_TOKEN}"})
    with urllib.request.urlopen(request, timeout=10) as answer:
        started = json.load(answer)["session"]["startedAt"]
    return int(datetime.fromisoformat(started.replace("Z", "+00:00")).timestamp() * 1000)


def write_floor_view(api_base, folder):
    """The floor's view: the app's view signed in to the demo account with its
    running session and the blocklists in force."""
    with open(os.path.join(HERE, "floor_view.json")) as f:
        view = json.load(f)
    view.update(
        link="connected",
        email=DEMO_EMAIL,
        session={"title": "Write the quarterly report", "planned_min": 25, "paused_ms": 0,
                 "paused_at_ms": None, "started_at_ms": demo_session_start_ms(api_base)},
        blocks=[{"name": "News sites", "locked": False}, {"name": "Social media", "locked": True}],
        web_origin=api_base,
        server_note=api_base,
    )
    path = os.path.join(folder, "floor_view.json")
    with open(path, "w") as f:
        json.dump(view, f)
    return path


def collect(kind, process, samples):
    """Keeps the samples `process` prints, and shows its progress."""
    for line in process.stdout:
        if not line.startswith("{"):
            continue
        sample = json.loads(line)
        samples.append(sample)
        web = sample["anon"].get("web", 0) / 1024
        print(f"{sample['s'] / 60:5.1f} min  {kind:14} web {web:6.1f} MB", file=sys.stderr,
              flush=True)


def slope_per_minute(points):
    """The slope of the least-squares line through (seconds, kB), in MB/min."""
    n = len(points)
    mean_t = sum(t for t, _ in points) / n
    mean_v = sum(v for _, v in points) / n
    spread = sum((t - mean_t) ** 2 for t, _ in points)
    if not spread:
        return 0.0
    return sum((t - mean_t) * (v - mean_v) for t, v in points) / spread * 60 / 1024


def web_gap(results):
    """The largest gap in MB between the app's and the floor's web process
    over samples taken at the same moments."""
    pairs = zip(results["app signed in"], results["floor"])
    gaps = [(a["anon"]["web"] - f["anon"]["web"]) / 1024 for a, f in pairs
            if "web" in a["anon"] and "web" in f["anon"]]
    return max(gaps, key=abs) if gaps else None


def report(results, minutes, every):
    """Prints one round's figures and gives its web-process slopes and gap."""
    print(f"\nanonymous memory, {minutes:g} min with the window shown, a sample every {every:g} s")
    print(f"  {'':14} {'process':8} {'start (MB)':>10} {'end (MB)':>9} {'slope (MB/min)':>15}")
    slopes = {}
    for kind in KINDS:
        samples = results[kind]
        if len(samples) < 2:
            print(f"  {kind:14} too few samples ({len(samples)})")
            continue
        for role in ROLES:
            points = [(s["s"], s["anon"][role]) for s in samples if role in s["anon"]]
            if len(points) < 2:
                continue
            slopes[kind, role] = slope_per_minute(points)
            print(f"  {kind:14} {role:8} {points[0][1] / 1024:10.1f} {points[-1][1] / 1024:9.1f} "
                  f"{slopes[kind, role]:+15.3f}")
    gap = web_gap(results)
    if gap is not None:
        print(f"\n  web process, largest gap app − floor: {gap:+.1f} MB")
    return slopes.get(("app signed in", "web")), slopes.get(("floor", "web")), gap


def run_round(args):
    """One round: a fresh service, app and floor side by side for the whole time."""
    service, api_base = start_fake_service(args.build)
    displays, launches = [], []
    results = {kind: [] for kind in KINDS}
    try:
        with tempfile.TemporaryDirectory() as folder:
            floor_view = write_floor_view(api_base, folder)
            options = ["--settle", str(args.settle), "--soak", str(args.minutes * 60),
                       "--every", str(args.every)]
            for kind in KINDS:
                log = open(os.path.join(args.build, "bench", f"soak {kind}.log"), "w")
                xvfb, display = start_display()
                displays.append(xvfb)
                env = display_env(display, api_base)
                if args.quiet_collector:
                    env.update(QUIET_COLLECTOR)
                process = subprocess.Popen(
                    launch_command(kind, args.build, api_base, args.page, floor_view, options),
                    stdout=subprocess.PIPE, stderr=log, text=True, env=env,
                    start_new_session=True)
                reader = threading.Thread(target=collect, args=(kind, process, results[kind]))
                reader.start()
                launches.append((process, reader))
                log.close()
            for process, reader in launches:
                process.wait()
                reader.join()
    finally:
        for process, reader in launches:
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                process.wait()
        for xvfb in displays:
            xvfb.terminate()
            xvfb.wait()
        service.terminate()
        service.wait()
    return report(results, args.minutes, args.every)


def summary(rounds):
    print(f"\n{len(rounds)} rounds, web process (MB/min, largest gap in MB):")
    print(f"  {'round':>5} {'app':>8} {'floor':>8} {'app − floor':>12} {'gap':>6}")
    for number, (app, floor, gap) in enumerate(rounds, 1):
        if app is None or floor is None:
            print(f"  {number:5} incomplete")
            continue
        print(f"  {number:5} {app:+8.3f} {floor:+8.3f} {app - floor:+12.3f} "
              f"{gap if gap is not None else float('nan'):+6.1f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--page", default=os.path.join(ROOT, "ui", "dist"))
    parser.add_argument("--minutes", type=float, default=30)
    parser.add_argument("--rounds", type=int, default=1,
                        help="rounds one after the other, each with a fresh app and floor")
    parser.add_argument("--every", type=float, default=30, help="seconds between samples")
    parser.add_argument("--settle", type=float, default=8,
                        help="seconds from the window's mapping to the first sample")
    parser.add_argument("--quiet-collector", action="store_true",
                        help="collect in the web process only when allocation asks for it")
    args = parser.parse_args()
    # A stop signal unwinds like an error, so the displays and service end too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    rounds = []
    for number in range(1, args.rounds + 1):
        if args.rounds > 1:
            print(f"\nround {number} of {args.rounds}", flush=True)
        rounds.append(run_round(args))
    if args.rounds > 1:
        summary(rounds)


if __name__ == "__main__":
    main()
