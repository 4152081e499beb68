#!/usr/bin/env bash
# Runs a command with a tray watcher on the session bus, as on a desktop whose
# panel shows status-notifier items. Use inside dbus-run-session:
#   with_tray_watcher.sh WATCHER_PROGRAM COMMAND...
set -euo pipefail

watcher_program=$1
shift
ready=$(mktemp)
"$watcher_program" >"$ready" &
watcher_pid=$!
trap 'kill "$watcher_pid" 2>/dev/null || true; rm -f "$ready"' EXIT

for _ in $(seq 100); do
  if grep -q '^ready' "$ready"; then
    "$@"
    exit $?
  fi
  kill -0 "$watcher_pid" 2>/dev/null || break
  sleep 0.1
done
echo "the tray watcher did not start" >&2
exit 1
