#!/usr/bin/env bash
# The benchmark: VANTRIX on a generated file base against the I/O baseline (cat of every .DIR and .EXT
# file, then dd of as many bytes as the report holds), in one run, alternating, with medians.
# Usage: bench/run.sh [build-folder]   (BENCH_CACHE chooses where the generated BBS sets are kept,
#        BENCH_PAIRS how many pairs; every figure is measured on all cores and, where there are two,
#        again with both sides under taskset -c 0,1)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
bin=$build/bin
cache=${BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantrix-bench}
pairs=${BENCH_PAIRS:-5}
mkdir -p "$cache"
"$root/tools/install-deps.sh" bc time findutils util-linux
export COMSPEC=/bin/sh VANTRIX_NODELAY=1 TZ=UTC

# make_set NAME DIRS FILES [mkbbs options...]: generated once, kept in the cache.
make_set() {
  local name=$1 dirs=$2 files=$3; shift 3
  local dir=$cache/$name
  if [ ! -f "$dir/.complete" ]; then
    rm -rf "$dir"
    "$bin/mkbbs" "$dir" --bench --dirs "$dirs" --files "$files" --ext 50 --ext-lines 3-6 "$@" >/dev/null
    touch "$dir/.complete"
  fi
  echo "$dir"
}

now() { date +%s.%N; }
pinned=(env)  # the prefix a timed run is started with: env, or taskset -c CPUS
median() { sort -g | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else printf "%.4f\n", (a[NR/2]+a[NR/2+1])/2}'; }

# Each timed run starts with nothing left to write back from the runs before it: the earlier
# runs' hundreds of megabytes would otherwise be flushed while it runs.
settle() { sync; }

# lister DIR SWITCHES...: one run, prints its seconds.
lister() {
  local dir=$1; shift
  rm -f "$dir/VANTRIX.LOG" "$dir/VANTRIX.LST"
  settle
  local t0; t0=$(now)
  (cd "$dir" && "${pinned[@]}" "$bin/VANTRIX" "$@" </dev/null >/dev/null 2>&1) || { echo "VANTRIX failed in $dir" >&2; exit 1; }
  echo "$(now) - $t0" | bc -l
}

# baseline DIR BYTES: reading the input and writing the report's size.
baseline() {
  local dir=$1 bytes=$2
  settle
  local t0; t0=$(now)
  "${pinned[@]}" sh -c 'find "$1/DATA" -name "*.DIR" -o -name "*.EXT" | xargs cat >/dev/null &&
    dd if=/dev/zero of="$1/BASELINE.OUT" bs=1M count=$2 status=none' sh "$dir" $(( (bytes + 1048575) / 1048576 ))
  rm -f "$dir/BASELINE.OUT"
  echo "$(now) - $t0" | bc -l
}

peak_kb() {  # peak resident memory of one run, in kilobytes
  local dir=$1; shift
  rm -f "$dir/VANTRIX.LOG" "$dir/VANTRIX.LST"
  (cd "$dir" && /usr/bin/time -v "$bin/VANTRIX" "$@" </dev/null 2>&1 >/dev/null | awk '/Maximum resident/ {print $6}')
}

# records DIR: the records of a set's .DIR files.
records() {
  find "$1/DATA" -name '*.DIR' -printf '%s\n' | awk '{s+=$1; n++} END {print s / 144 - n}'
}
ratio() { echo "$1 / $2" | bc -l | xargs printf '%.2f'; }

main_set=$(make_set d1000 1000 1000)
wide_set=$(make_set d10000x100 10000 100 --no-files)
deep_set=$(make_set d100x10000 100 10000 --no-files)
main_records=$(records "$main_set")
echo "set: 1000 directories x 1000 files ($main_records records), in $main_set"
echo "threads: VANTRIX_THREADS=${VANTRIX_THREADS:-unset}, cores usable: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg)"

# measure LABEL [taskset -c CPUS]: the goals table's figures with VANTRIX and the baseline both run
# under the given prefix (nothing: all cores).
measure() {
  local label=$1; shift
  if [ $# -gt 0 ]; then pinned=("$@"); else pinned=(env); fi
  echo "== $label =="
  local a=() b=()
  for i in $(seq "$pairs"); do
    a+=("$(lister "$main_set" /Q /E)")
    report_bytes=$(stat -c %s "$main_set/VANTRIX.LST")
    b+=("$(baseline "$main_set" "$report_bytes")")
  done
  ma=$(printf '%s\n' "${a[@]}" | median)
  mb=$(printf '%s\n' "${b[@]}" | median)
  echo "report: $report_bytes bytes"
  echo "VANTRIX /Q /E median: ${ma}s   baseline median: ${mb}s   ($pairs pairs)   ratio=$(ratio "$ma" "$mb")"
  ratios+=("$label: ratio=$(ratio "$ma" "$mb")")
  for sw in /F /X /Z /G; do
    local runs=(); for i in 1 2 3; do runs+=("$(lister "$main_set" /Q /E "$sw")"); done
    local m; m=$(printf '%s\n' "${runs[@]}" | median)
    echo "VANTRIX /Q /E $sw median: ${m}s ($(ratio "$m" "$ma") x /Q /E)"
  done
  local per_main; per_main=$(echo "$ma / $main_records" | bc -l)
  for set_dir in "$wide_set" "$deep_set"; do
    local n; n=$(records "$set_dir")
    local runs=(); for i in 1 2 3; do runs+=("$(lister "$set_dir" /Q /E)"); done
    local m; m=$(printf '%s\n' "${runs[@]}" | median)
    echo "$(basename "$set_dir") ($n records): median ${m}s, per record $(ratio "$(echo "$m / $n" | bc -l)" "$per_main") x 1000 x 1000"
  done
}

ratios=()
if command -v taskset >/dev/null && [ "$(nproc)" -ge 2 ]; then
  measure "2 cores (taskset -c 0,1 for both sides)" taskset -c 0,1
fi
measure "all cores"  # last: what follows is compared with its /Q /E run
pinned=(env)

# Both file lists beside the report, written in the same run.
lists=(); for i in 1 2 3; do lists+=("$(lister "$main_set" /Q /E --html=LIST.HTM --json=LIST.JSN)"); done
m=$(printf '%s\n' "${lists[@]}" | median)
echo "VANTRIX /Q /E --html --json median: ${m}s ($(echo "$m / $ma" | bc -l | xargs printf '%.2f') x /Q /E)"
rm -f "$main_set/LIST.HTM" "$main_set/LIST.JSN"

# in_tmux SWITCHES...: one run on an 80x25 tmux terminal, prints its seconds. The quiet run it is
# compared with is timed the same way, so both pay for starting the session.
in_tmux() {
  local sock=vtx-bench-$$
  rm -f "$main_set/VANTRIX.LOG" "$main_set/VANTRIX.LST" "$cache/screen.done"
  settle
  local t0; t0=$(now)
  tmux -L "$sock" new-session -d -x 80 -y 25 \
    "cd '$main_set' && COMSPEC=/bin/sh VANTRIX_NODELAY=1 '$bin/VANTRIX' $*; touch '$cache/screen.done'"
  while [ ! -f "$cache/screen.done" ]; do sleep 0.01; done
  echo "$(now) - $t0" | bc -l
  tmux -L "$sock" kill-server 2>/dev/null || true
}

if command -v tmux >/dev/null; then
  screen=(); quiet=()
  for i in 1 2 3; do
    screen+=("$(in_tmux /E)")
    quiet+=("$(in_tmux /Q /E)")
  done
  ms=$(printf '%s\n' "${screen[@]}" | median)
  mq=$(printf '%s\n' "${quiet[@]}" | median)
  echo "status-screen run (tmux 80x25) median: ${ms}s, quiet run in tmux: ${mq}s ($(ratio "$ms" "$mq") x quiet)"
fi

for size in 100 3000; do
  set_dir=$(make_set "d$size" "$size" 1000 --no-files)
  runs=(); for i in 1 2 3; do runs+=("$(lister "$set_dir" /Q /E)"); done
  m=$(printf '%s\n' "${runs[@]}" | median)
  echo "$size x 1000: median ${m}s ($(ratio "$m" "$ma") x 1000 x 1000)"
done

if [ -x /usr/bin/time ]; then
  for set_dir in "$cache/d100" "$main_set" "$cache/d3000" "$wide_set" "$deep_set"; do
    for sw in "/Q /E" "/Q /E /F /L /V" "/Q /E /Z /X /F"; do
      # shellcheck disable=SC2086
      echo "peak memory $(basename "$set_dir") $sw: $(peak_kb "$set_dir" $sw) KiB"
    done
  done
  echo "peak memory 1000 x 1000 with --html --json: $(peak_kb "$main_set" /Q /E --html=LIST.HTM --json=LIST.JSN) KiB"
  rm -f "$main_set/LIST.HTM" "$main_set/LIST.JSN"
fi
printf '%s\n' "${ratios[@]}"
