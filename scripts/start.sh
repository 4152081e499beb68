#!/usr/bin/env bash
# Installs what is needed, builds the app and starts it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec "${ZEVRA_BUILD_DIR:-$root/build}/zevra" "$@"
