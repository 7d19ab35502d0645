#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the normal build, the ASan + UBSan build, and
# the fuzz targets (clang) for a bounded time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh" "$root/build" -DVANTRIX_WERROR=ON
(cd "$root/build" && ctest --output-on-failure -j"$(nproc)")
"$root/tools/build.sh" "$root/build-asan" -DVANTRIX_SANITIZE=ON -DVANTRIX_WERROR=ON
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j"$(nproc)")
# Every reader of outside data under libFuzzer for a bounded time (FUZZ_SECONDS, default 30 each).
"$root/tools/fuzz.sh"
