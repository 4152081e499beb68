#!/usr/bin/env bash
# The demo's fake service on a port that is taken: it ends at once and names
# the port, which the start command then asks to change. Use:
#   demo_service_port.sh path/to/zevra-fake-service
set -euo pipefail
service=$1
scratch=$(mktemp -d)
first=
cleanup() {
  [ -n "$first" ] && kill "$first" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

"$service" --port 0 >"$scratch/banner" &
first=$!
until grep -q '^Demo sign-in' "$scratch/banner"; do
  kill -0 "$first" 2>/dev/null || { echo "the first service did not start" >&2; exit 1; }
  sleep 0.1
done
port=$(sed -n 's/^port=//p' "$scratch/banner")

status=0
"$service" --port "$port" >/dev/null 2>"$scratch/error" || status=$?
expected="zevra-fake-service: port $port on 127.0.0.1 is taken"
if [ "$status" -ne 1 ] || [ "$(cat "$scratch/error")" != "$expected" ]; then
  echo "on a taken port: status $status, '$(cat "$scratch/error")'; expected 1, '$expected'" >&2
  exit 1
fi
echo "taken port named: ok"
