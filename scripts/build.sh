#!/usr/bin/env bash
# Configures and builds into build/ (or $ZEVRA_BUILD_DIR): every target, or
# only the targets named as arguments.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZEVRA_BUILD_DIR:-$root/build}
targets=()
(($#)) && targets=(--target "$@")
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
