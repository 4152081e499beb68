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
  url=http://127.0.0.1:$port
  # The fake service's sign-up page names the demo account's sign-in. curl
  # ends with 7 when nothing listens on the port, with 3 when there is no such
  # port (which the fake service then names).
  asked=0
  page=$(curl -sS --noproxy '*' --max-time 5 "$url/app/signup" 2>/dev/null) || asked=$?
  if [ "$asked" -eq 7 ] || [ "$asked" -eq 3 ]; then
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
    url=http://127.0.0.1:$(sed -n 's/^port=//p' "$banner")
    echo "Local fake service on $url"
    grep '^Demo sign-in' "$banner"
  elif sign_in=$(grep -o 'Sign in to the app as [^<]*' <<<"$page"); then
    # An earlier start's: the app started below hands over to that start's
    # app, which shows its window.
    echo "Local fake service already running on $url"
    echo "$sign_in"
  else
    echo "Port $port on 127.0.0.1 is taken by another program, not the local fake service." \
         "Choose another with ZEVRA_DEMO_PORT=<port> bash scripts/start.sh" >&2
    exit 1
  fi
  export ZEVRA_API_URL=$url ZEVRA_WEB_URL=$url
fi

"$build/zevra" "$@"
