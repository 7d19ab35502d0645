#!/usr/bin/env bash
# Runs two builds of VANTRIX over the benchmark's 1,000 x 1,000 set with a fixed clock and a set of
# switch combinations, and compares what they write: report, log and every FILES.BBS, byte for byte.
# Usage: bench/same-output.sh OLD-BUILD NEW-BUILD   (each a build folder with bin/VANTRIX and bin/VTXCFG;
#        run bench/run.sh once first so the set exists). The new build runs with each thread count of
#        SAME_THREADS (VANTRIX_THREADS; default "1 2 all", all being the usable cores), the old as it is.
set -euo pipefail
old=$(cd "$1" && pwd)/bin
new=$(cd "$2" && pwd)/bin
cache=${BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantrix-bench}
set_dir=$cache/d1000
[ -f "$set_dir/.complete" ] || { echo "no benchmark set in $set_dir: run bench/run.sh first" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export COMSPEC=/bin/sh VANTRIX_NODELAY=1 TZ=UTC VANTRIX_CLOCK=1766000000

# run BIN NAME SWITCHES...: the outputs of one run, kept under $out/NAME.
run() {
  local bin=$1 name=$2; shift 2
  (cd "$set_dir" && rm -f VANTRIX.LST VANTRIX.LOG && find FILES -name 'DIR*.BBS' -delete &&
    { "$bin/VANTRIX" "$@" </dev/null >/dev/null 2>&1; echo "status $?"; } >"$out/$name.status" &&
    mv VANTRIX.LST "$out/$name.lst" && mv VANTRIX.LOG "$out/$name.log" &&
    find FILES -name 'DIR*.BBS' | sort | xargs -r cat >"$out/$name.bbs")
}

threads=()
for t in ${SAME_THREADS:-1 2 all}; do
  [ "$t" = all ] && t=$(nproc)
  threads+=("$t")
done

differ=0
while read -r switches; do
  run "$old" old $switches
  for t in "${threads[@]}"; do
    VANTRIX_THREADS=$t run "$new" new $switches
    same=1
    for part in status lst log bbs; do
      if ! cmp -s "$out/old.$part" "$out/new.$part"; then
        echo "DIFFERENT: $switches, $t threads ($part)"
        same=0 differ=1
      fi
    done
    [ $same = 0 ] || echo "same: $switches, $t threads"
  done
done <<'SWITCHES'
/Q /E
/Q
/Q /E /F
/Q /E /X
/Q /E /Z
/Q /E /Z /X /F
/Q /E /L /V
/Q /E /H /F
/Q /E /N30
/Q /E /W /F /L
/Q /E /G
/Q /E /G /Z /X /F /L
/E /F
SWITCHES
(cd "$set_dir" && rm -f VANTRIX.LST VANTRIX.LOG && find FILES -name 'DIR*.BBS' -delete)
exit $differ
