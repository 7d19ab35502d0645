#!/usr/bin/env bash
# The ways to find a million file sizes, timed over the benchmark's 1,000 x 1,000 set (bench/run.sh
# makes it): fstatat per name, a folder's listing then fstatat, statx batches through io_uring; on
# one thread, two, and all cores. Only a measurement: the lister uses fstatat per name.
# Usage: bench/sizes.sh [THREADS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantrix-bench}
[ -f "$cache/d1000/.complete" ] || { echo "no benchmark set in $cache/d1000: run bench/run.sh first" >&2; exit 2; }
"$root/tools/install-deps.sh" liburing-dev
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
g++ -O2 -std=c++20 -o "$tool/size_ways" "$root/bench/size_ways.cpp" -luring -lpthread
sync
"$tool/size_ways" "$cache/d1000/FILES" "${1:-$(nproc)}"
