#!/usr/bin/env bash
# The tests again, built with clang's address and undefined-behaviour
# sanitizers into build-sanitize/ (or $ZEVRA_SANITIZE_BUILD_DIR), with the fuzz
# targets run over their seed corpora. The page's own tests are JavaScript and
# run only in the plain pass.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZEVRA_SANITIZE_BUILD_DIR:-$root/build-sanitize}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEVRA_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

suppressions=$root/tests/sanitizer
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$suppressions/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=suppressions=$suppressions/ubsan.supp:print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure -j"$(nproc)" -E '^page_'
