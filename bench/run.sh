#!/usr/bin/env bash
# The app against its floor (a bare GTK + WebKitGTK window on the same page):
# launch time, memory, idle CPU and wake-ups; or, with "soak", the slope of
# each process's memory over a long run side by side. Run on demand, never in CI.
#   bash bench/run.sh [--rounds N] [--idle SECONDS] [--settle SECONDS] [--quiet SECONDS] [--verbose]
#   bash bench/run.sh soak [--minutes M] [--rounds N] [--every SECONDS] [--quiet-collector]
# Needs what the tests need (scripts/setup.sh) and the built page in ui/dist.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZEVRA_BUILD_DIR:-$root/build}

bash "$root/scripts/build.sh"
[ -f "$root/ui/dist/index.html" ] || { echo "bench: no built page in ui/dist" >&2; exit 1; }

mkdir -p "$build/bench"
cc -O2 -Wall -o "$build/bench/zevra-bench-floor" "$root/bench/floor.c" \
  $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
cc -O2 -Wall -o "$build/bench/zevra-bench-map-watch" "$root/bench/map_watch.c" \
  $(pkg-config --cflags --libs x11)
cc -O2 -Wall -o "$build/bench/zevra-bench-store-token" "$root/bench/store_token.c" \
  $(pkg-config --cflags --libs libsecret-1)

if [ "${1:-}" = soak ]; then
  shift
  exec /usr/bin/python3 "$root/bench/soak.py" --build "$build" "$@"
fi
exec /usr/bin/python3 "$root/bench/bench.py" --build "$build" "$@"
