#!/usr/bin/env bash
# Installs what is needed, builds the app and starts it. Unless ZEVRA_API_URL
# or ZEVRA_WEB_URL is set, the app talks to the local fake service, started
# here with a demo account on 127.0.0.1, port ZEVRA_DEMO_PORT (default 28473).
# The port stays the same from one start to the next, so the sign-in the app
# keeps for that address does too.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZEVRA_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
# Only what it starts: the app and the local fake service.
"$root/scripts/build.sh" zevra zevra-fake-service

if [ -z "${ZEVRA_API_URL:-}" ] && [ -z "${ZEVRA_WEB_URL:-}" ]; then
  port=${ZEVRA_DEMO_PORT:-28473}
  banner=$(mktemp)
  "$build/zevra-fake-service" --port "$port" >"$banner" &
  fake_service=$!
  trap 'kill "$fake_service" 2>/dev/null; rm -f "$banner"' EXIT
  until grep -q '^Demo sign-in' "$banner"; do
    if ! kill -0 "$fake_service" 2>/dev/null; then
      echo "The local fake service did not start on port $port." \
           "Choose another with ZEVRA_DEMO_PORT=<port> bash scripts/start.sh" >&2
      exit 1
    fi
    sleep 0.1
  done
  port=$(sed -n 's/^port=//p' "$banner")
  export ZEVRA_API_URL="http://127.0.0.1:$port" ZEVRA_WEB_URL="http://127.0.0.1:$port"
  echo "Local fake service on $ZEVRA_API_URL"
  grep '^Demo sign-in' "$banner"
fi

"$build/zevra" "$@"
