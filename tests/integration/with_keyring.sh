#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked keyring of its
# own (a throwaway home), so tests reach a real Secret Service and never the
# user's. Use: dbus-run-session -- with_keyring.sh COMMAND...
set -euo pipefail

home=$(mktemp -d)
keyring_pid=
cleanup() {
  [ -n "$keyring_pid" ] && kill "$keyring_pid" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config
export XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

printf 'test-keyring' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null &
keyring_pid=$!

# Wait until the daemon owns the Secret Service name on this bus (told by the
# bus, however slowly a loaded machine starts the daemon; the bound stays
# inside the test's time limit).
if ! gdbus wait --session --timeout 45 org.freedesktop.secrets; then
  echo "the keyring daemon did not start" >&2
  exit 1
fi
"$@"
