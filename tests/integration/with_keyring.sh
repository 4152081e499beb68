#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked keyring of its
# own (scripts/with_keyring.sh) and a throwaway home, so tests reach a real
# Secret Service and never the user's. Use: dbus-run-session -- with_keyring.sh COMMAND...
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config
export XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

"$root/scripts/with_keyring.sh" "$@"
