#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: once in the
# plain build, then again under the sanitizers.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
(cd "${ZEVRA_BUILD_DIR:-$root/build}" && ctest --output-on-failure -j"$(nproc)")
"$root/scripts/test_sanitized.sh"
