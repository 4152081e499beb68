#!/usr/bin/env bash
# Runs a command with a throwaway keyring as the session bus's Secret Service:
# gnome-keyring with a folder of its own and a random password, unlocked from
# the start (so no password prompt waits for a person), and gone when the
# command ends. Use on a session bus of its own:
#   dbus-run-session -- with_keyring.sh COMMAND...
set -euo pipefail

keyring_home=$(mktemp -d)
keyring_pid=
cleanup() {
  [ -n "$keyring_pid" ] && kill "$keyring_pid" 2>/dev/null || true
  rm -rf "$keyring_home"
}
trap cleanup EXIT
mkdir -m 700 "$keyring_home/data" "$keyring_home/run"

head -c 32 /dev/urandom | base64 |
  XDG_DATA_HOME=$keyring_home/data XDG_RUNTIME_DIR=$keyring_home/run \
  gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null &
keyring_pid=$!

# Wait until the daemon owns the Secret Service name on this bus (told by the
# bus, however slowly a loaded machine starts the daemon).
if ! gdbus wait --session --timeout 45 org.freedesktop.secrets; then
  echo "the keyring daemon did not start" >&2
  exit 1
fi
"$@"
