"""One launch inside a private X display, D-Bus session and keyring.

Starts the command under the map watcher, then reports as one JSON line: the
time to the mapped window, the memory of its process tree once it settled, its
CPU time and wake-ups while idle with the window shown (from a moment past the
desktop's 10-second caret blink timeout) and, with --close, while idle once
its window was closed (as long again after the close). With --soak it instead
samples the anonymous memory of each process, one JSON line per sample, for as
long as asked with the window shown. Ends the command and its processes.
"""
import argparse
import json
import os
import signal
import subprocess
import sys
import time

TICKS = os.sysconf("SC_CLK_TCK")


def children_of():
    parents = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        parents.setdefault(ppid, []).append(int(name))
    return parents


def process_tree(root):
    parents = children_of()
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(parents.get(pid, []))
    return tree


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return None


def role(pid, root):
    if pid == root:
        return "app"
    comm = (read(f"/proc/{pid}/comm") or "").strip()
    if comm.startswith("WebKitWebProces"):
        return "web"
    if comm.startswith("WebKitNetworkPr"):
        return "network"
    return comm or "other"


def rollups(root):
    """The smaps_rollup figures (kB) of each process of the tree, with its role."""
    for pid in process_tree(root):
        text = read(f"/proc/{pid}/smaps_rollup")
        if not text:
            continue
        fields = {}
        for line in text.splitlines()[1:]:
            key, _, rest = line.partition(":")
            fields[key] = int(rest.split()[0])
        yield role(pid, root), fields


def memory(root):
    """PSS and USS in kB per role."""
    result = {}
    for name, fields in rollups(root):
        entry = result.setdefault(name, {"pss": 0, "uss": 0})
        entry["pss"] += fields.get("Pss", 0)
        entry["uss"] += fields.get("Private_Clean", 0) + fields.get("Private_Dirty", 0)
    return result


def anonymous(root):
    """Anonymous memory in kB per role: what the processes themselves
    allocated, which neither shared libraries nor other processes move."""
    result = {}
    for name, fields in rollups(root):
        result[name] = result.get(name, 0) + fields.get("Anonymous", 0)
    return result


def soak(root, start, seconds, every):
    """Prints the anonymous memory per role every `every` seconds from `start`
    (monotonic) on, with the seconds since `start`."""
    for sample in range(int(seconds // every) + 1):
        time.sleep(max(0.0, start + sample * every - time.monotonic()))
        print(json.dumps({"s": round(time.monotonic() - start, 1), "anon": anonymous(root)}),
              flush=True)


def counters(root):
    """CPU ticks per process and voluntary context switches per thread."""
    ticks, switches = {}, {}
    for pid in process_tree(root):
        stat = read(f"/proc/{pid}/stat")
        if not stat:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        ticks[pid] = int(fields[11]) + int(fields[12])
        try:
            tids = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in tids:
            status = read(f"/proc/{pid}/task/{tid}/status")
            if not status:
                continue
            count = 0
            for line in status.splitlines():
                # A thread that went to sleep; being preempted is no wake-up.
                if line.startswith("voluntary_ctxt_switches"):
                    count += int(line.split()[1])
            name = (read(f"/proc/{pid}/task/{tid}/comm") or "?").strip()
            if int(tid) == pid:
                name += " (main thread)"
            switches[(pid, int(tid))] = (f"{role(pid, root)}/{name}", count)
    return ticks, switches


def idle(root, seconds):
    ticks_before, switches_before = counters(root)
    start = time.monotonic()
    time.sleep(seconds)
    ticks_after, switches_after = counters(root)
    elapsed = time.monotonic() - start
    cpu = sum(t - ticks_before.get(pid, 0) for pid, t in ticks_after.items())
    wakers = {}
    for key, (name, count) in switches_after.items():
        delta = count - switches_before.get(key, (name, 0))[1]
        wakers[name] = wakers.get(name, 0) + delta
    total = sum(wakers.values())
    top = sorted(((n / elapsed, name) for name, n in wakers.items() if n), reverse=True)[:8]
    return {
        "cpu_percent": 100.0 * cpu / TICKS / elapsed,
        "wakeups_per_s": total / elapsed,
        "threads": len(switches_after),
        "wakers": [[name, round(rate, 2)] for rate, name in top],
    }


def end(watcher, tree):
    for pid in tree:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    try:
        watcher.wait(timeout=10)
    except subprocess.TimeoutExpired:
        pass
    for pid in tree:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    watcher.kill()
    watcher.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--watch", required=True)
    parser.add_argument("--store-token", nargs=3, metavar=("PROGRAM", "API_BASE", "TOKEN"))
    parser.add_argument("--settle", type=float, default=8)
    parser.add_argument("--idle", type=float, default=30)
    parser.add_argument("--quiet", type=float, default=12,
                        help="seconds after mapping, and after closing, before idle is measured")
    parser.add_argument("--close", action="store_true",
                        help="also measure idle after closing the window")
    parser.add_argument("--soak", type=float, metavar="SECONDS",
                        help="sample anonymous memory this long instead of the other figures")
    parser.add_argument("--every", type=float, default=30, help="seconds between soak samples")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()

    if args.store_token:
        subprocess.run(args.store_token, check=True)
    home = os.environ["HOME"]
    env = dict(os.environ, ZEVRA_FOCUS_VAR_DIR=os.path.join(home, "helper"))
    env.pop("ZEVRA_AUTOMATION", None)
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    watcher = subprocess.Popen([args.watch, "Zevra", *command], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, text=True, env=env)
    root, tree = None, []
    try:
        root = int(watcher.stdout.readline().split()[1])
        line = watcher.stdout.readline().split()
        if not line or line[0] != "mapped":
            raise SystemExit("the window was not mapped")
        mapped = time.monotonic()
        if args.soak is not None:
            soak(root, mapped + args.settle, args.soak, args.every)
            return
        result = {"launch_ms": float(line[1])}
        time.sleep(args.settle)
        result["memory"] = memory(root)
        time.sleep(max(0.0, mapped + args.quiet - time.monotonic()))
        result.update(idle(root, args.idle))
        if args.close:
            watcher.stdin.write("close\n")
            watcher.stdin.flush()
            # Past the web process's clean-up of a page that was just hidden.
            time.sleep(args.quiet)
            result["closed"] = idle(root, args.idle)
        tree = process_tree(root)
        print(json.dumps(result), flush=True)
    finally:
        if root:
            tree = tree or process_tree(root)
        end(watcher, tree)


if __name__ == "__main__":
    sys.exit(main())
