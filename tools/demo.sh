#!/usr/bin/env bash
# Builds everything, makes a demo BBS in demo/ and lists it with a few switches.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh" "$root/build"
bin=$root/build/bin
rm -rf "$root/demo"
"$bin/mkbbs" "$root/demo" --dirs 12 --files 20 >/dev/null
cd "$root/demo"
export COMSPEC=${COMSPEC:-/bin/sh}
status=0
"$bin/VANTRIX" /E /M /G /X /FF --html=VANTRIX.HTM --json=VANTRIX.JSN </dev/null || status=$?
echo "VANTRIX ended with status $status."
echo "Report:  $root/demo/VANTRIX.LST   (CP437; view with: iconv -f CP437 -t UTF-8 demo/VANTRIX.LST | less)"
echo "Log:     $root/demo/VANTRIX.LOG"
echo "Lists:   $root/demo/FILES/*/FILES.BBS"
echo "HTML:    $root/demo/VANTRIX.HTM   (open it in a browser)"
echo "JSON:    $root/demo/VANTRIX.JSN"
exit "$status"
