#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz (clang, ASan + UBSan), makes their seed corpus from a
# BBS written by mkbbs, and runs each target for FUZZ_SECONDS seconds (default 30). Fails on any
# crash, hang, leak, sanitizer report or failed check; the input that found it is kept under
# build-fuzz/fuzz-artifacts/. FUZZ_TARGETS="fuzz_ext fuzz_bbs" runs only those targets.
#
# A longer session: FUZZ_SECONDS=3600 tools/fuzz.sh (the corpus under build-fuzz/corpus grows and is
# kept between runs of the same target; a new run of this script starts it again from the seeds).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-30}
targets=${FUZZ_TARGETS:-$(grep -E '^[a-z_]+$' "$root/fuzz/targets.txt")}

"$root/tools/install-deps.sh" clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTRIX_FUZZ=ON -DVANTRIX_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz

# ---- Seeds: the files of a generated BBS, each given to the target that reads its kind.
bbs=$build/seed-bbs
corpus=$build/corpus
rm -rf "$bbs" "$bbs-wwiv5" "$corpus"
"$build/bin/mkbbs" "$bbs" --dirs 12 --files 20 >/dev/null
"$build/bin/mkbbs" "$bbs-wwiv5" --wwiv5 --dirs 12 --files 2 --no-files >/dev/null
seed() {  # seed TARGET FILE...: copies the files in under distinct names
  local target=$1
  shift
  mkdir -p "$corpus/$target"
  for f in "$@"; do cp "$f" "$corpus/$target/$(basename "$(dirname "$f")")-$(basename "$f")"; done
}
seed fuzz_config_dat "$bbs/CONFIG.DAT"
seed fuzz_dirs_dat "$bbs/DATA/DIRS.DAT"
seed fuzz_config_json "$bbs-wwiv5/config.json"
seed fuzz_dirs_json "$bbs-wwiv5/data/dirs.json"
seed fuzz_dir_records "$bbs"/DATA/DIR0000[1-8].DIR
seed fuzz_ext "$bbs"/DATA/DIR0000[1-8].EXT
seed fuzz_gif $(find "$bbs/FILES" -name '*.GIF' | sort | head -n 8)
seed fuzz_ini "$bbs/VANTRIX.INI"
seed fuzz_inclusion "$bbs/VANTRIX.INC"
for t in fuzz_chain fuzz_color fuzz_switches fuzz_filenames; do mkdir -p "$corpus/$t"; done

# fuzz_bbs: settings bytes, CONFIG.DAT, one directory's DIRS.DAT record, its .DIR and .EXT files,
# the inclusion file and the first listed file, joined by "|VTX|".
bbs_seed() {  # bbs_seed NAME RECORD-INDEX DATA-FILE-NAME
  local out=$corpus/fuzz_bbs/$1 dir=$bbs/DATA/$3.DIR first
  mkdir -p "$corpus/fuzz_bbs"
  first=$(dd if="$dir" bs=1 skip=144 count=12 2>/dev/null | tr -d ' \000')
  {
    printf '\xCC\x07|VTX|'
    cat "$bbs/CONFIG.DAT"
    printf '|VTX|'
    dd if="$bbs/DATA/DIRS.DAT" bs=141 skip="$2" count=1 2>/dev/null
    printf '|VTX|'
    cat "$dir"
    printf '|VTX|'
    cat "$bbs/DATA/$3.EXT" 2>/dev/null || true
    printf '|VTX|%s\r\n|VTX|' "$3"
    cat "$(find "$bbs/FILES" -iname "$first" | head -n 1)" 2>/dev/null || true
  } >"$out"
}
bbs_seed first 0 DIR00001
bbs_seed special 7 DIR00008

# fuzz_json_bbs: settings bytes, config.json, dirs.json, the first directory's .dir and .ext files.
wwiv5_seed() {  # wwiv5_seed NAME SETTINGS-BYTES
  mkdir -p "$corpus/fuzz_json_bbs"
  {
    printf '%b|VTX|' "$2"
    cat "$bbs-wwiv5/config.json"
    printf '|VTX|'
    cat "$bbs-wwiv5/data/dirs.json"
    printf '|VTX|'
    cat "$bbs-wwiv5/data/dir00001.dir"
    printf '|VTX|'
    cat "$bbs-wwiv5/data/dir00001.ext" 2>/dev/null || true
  } >"$corpus/fuzz_json_bbs/$1"
}
wwiv5_seed listed '\xCC\x03'
wwiv5_seed selected '\x01\xE0'

# ---- Runs.
mkdir -p "$build/fuzz-artifacts" "$build/fuzz-logs"
failed=0
for t in $targets; do
  log=$build/fuzz-logs/$t.log
  dirs=("$corpus/$t")
  [ -d "$root/fuzz/corpus/$t" ] && dirs+=("$root/fuzz/corpus/$t")
  if "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-artifacts/$t-" "${dirs[@]}" </dev/null >"$log" 2>&1 &&
    ! grep -qE 'ERROR: (Address|Leak|UndefinedBehavior)Sanitizer|runtime error:|FUZZ CHECK FAILED' "$log"; then
    runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo "?")
    echo "$t: ok, $runs inputs in ${seconds}s"
  else
    echo "$t: FAILED (log: $log)"
    tail -n 40 "$log"
    failed=1
  fi
done
exit $failed
