#!/usr/bin/env bash
# Runs two builds of VANTRIX with --html and --json over the benchmark's 1,000 x 1,000 set and a few
# mkbbs boards, with a fixed clock and several switch combinations, and compares what they write: the
# HTML and JSON lists, report, log and exit status, byte for byte.
# Usage: bench/same-lists.sh OLD-BUILD NEW-BUILD
#   The new build runs with each thread count of SAME_THREADS (VANTRIX_THREADS; default "1 2 all", all
#   being the usable cores), the old as it is.
#   LISTS_KEEP=DIR keeps the old build's outputs in DIR and, when DIR holds a complete set, compares
#   with those instead of running the old build again (the old build is then only asked for mkbbs).
#   Run bench/run.sh once first so the benchmark set exists.
set -euo pipefail
old=$(cd "$1" && pwd)/bin
new=$(cd "$2" && pwd)/bin
cache=${BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantrix-bench}
big=$cache/d1000
[ -f "$big/.complete" ] || { echo "no benchmark set in $big: run bench/run.sh first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
keep=${LISTS_KEEP:-$work/old}
mkdir -p "$keep" "$work/new"
reuse=0
[ -f "$keep/.complete" ] && reuse=1
export COMSPEC=/bin/sh VANTRIX_NODELAY=1 TZ=UTC VANTRIX_CLOCK=1766000000

# The small boards, made by the old build's mkbbs in a fixed place (their paths show in the outputs).
boards=("$big")
board_root=$cache/lists-boards
mkdir -p "$board_root"
for spec in "s1:--seed 1" "s7:--seed 7 --dirs 20 --files 30" "half:--seed 3 --include-half" "w5:--seed 5 --wwiv5"; do
  name=${spec%%:*}
  # shellcheck disable=SC2086
  rm -rf "${board_root:?}/$name"
  "$old/mkbbs" "$board_root/$name" ${spec#*:} >/dev/null
  boards+=("$board_root/$name")
done

# run BIN BOARD OUT SWITCHES...: one run's outputs, kept as OUT.*.
run() {
  local bin=$1 dir=$2 to=$3; shift 3
  (cd "$dir" && rm -f VANTRIX.LST VANTRIX.LOG LIST.HTM LIST.JSN &&
    { "$bin/VANTRIX" "$@" --html=LIST.HTM --json=LIST.JSN </dev/null >/dev/null 2>&1; echo "status $?"; } >"$to.status" &&
    for f in VANTRIX.LST:lst VANTRIX.LOG:log LIST.HTM:htm LIST.JSN:jsn; do
      if [ -f "${f%%:*}" ]; then mv "${f%%:*}" "$to.${f#*:}"; else : >"$to.${f#*:}"; fi
    done)
}

threads=()
for t in ${SAME_THREADS:-1 2 all}; do
  [ "$t" = all ] && t=$(nproc)
  threads+=("$t")
done

differ=0
n=0
for board in "${boards[@]}"; do
  while read -r switches; do
    n=$((n + 1))
    [ $reuse = 1 ] || run "$old" "$board" "$keep/$n" $switches
    for t in "${threads[@]}"; do
      VANTRIX_THREADS=$t run "$new" "$board" "$work/new/$n" $switches
      same=1
      for part in status htm jsn lst log; do
        if ! cmp -s "$keep/$n.$part" "$work/new/$n.$part"; then
          echo "DIFFERENT: $(basename "$board") $switches, $t threads ($part)"
          same=0 differ=1
        fi
      done
      [ $same = 0 ] || echo "same: $(basename "$board") $switches, $t threads ($(stat -c %s "$work/new/$n.htm") + $(stat -c %s "$work/new/$n.jsn") bytes)"
      rm -f "$work/new/$n".*
    done
  done <<'SWITCHES'
/Q /E
/Q /E /X /Z /G /M
/Q /E /W /L /V
/Q /E /H /N30
SWITCHES
done
touch "$keep/.complete"
exit $differ
