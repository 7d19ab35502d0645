#!/usr/bin/env bash
# Writes the expected files of tests/data/expected again from the built programs: the help pages and
# the error screen as text (dump_screen), and VANTRIX.DAT as KORVATAB writes it. Look at the
# difference (git diff) before committing it: the tests compare the programs with these files.
# Usage: tools/expected-files.sh [build-folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
expected=$root/tests/data/expected
for screen in HELPSCREEN1 HELPSCREEN2 HELPSCREEN3 ERRORSCREEN; do
  "$build/bin/dump_screen" "$screen" >"$expected/$screen.txt"
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && : >'$.$' && "$build/bin/KORVATAB")
cp "$scratch/VANTRIX.DAT" "$expected/VANTRIX.DAT"
git -C "$root" status --short -- tests/data/expected
