#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the normal build, then the ASan + UBSan build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j"$(nproc)")
"$root/tools/build.sh" "$root/build-asan" -DVANTRIX_SANITIZE=ON
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j"$(nproc)")
