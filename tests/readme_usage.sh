#!/usr/bin/env bash
# Runs every command of the README's "Using it on your BBS" section on a demo BBS with DOS paths on
# drive C: and lower-case names on disk. Arguments: the build folder.
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The section's code blocks, in order.
awk '/^## Using it on your BBS/{on=1; next} /^## /{on=0} on' "$root/README.md" >"$work/section.md"
awk '/^ *```sh$/{inblock=1; next} /^ *```$/{inblock=0} inblock' "$work/section.md" >"$work/steps.sh"
awk '/^ *```cron$/{inblock=1; next} /^ *```$/{inblock=0} inblock' "$work/section.md" >"$work/cron.txt"
awk '/^ *```door$/{inblock=1; next} /^ *```$/{inblock=0} inblock' "$work/section.md" >"$work/door.sh"
awk '/^ *```wwiv5$/{inblock=1; next} /^ *```$/{inblock=0} inblock' "$work/section.md" >"$work/wwiv5.sh"
[ -s "$work/steps.sh" ] && [ -s "$work/cron.txt" ] && [ -s "$work/door.sh" ] && [ -s "$work/wwiv5.sh" ] ||
  { echo "no commands found in the README"; exit 1; }

export PREFIX="$work/prefix" BBS="$work/bbs"
"$build/bin/mkbbs" "$BBS" --drive C --lower-case-disk --dirs 6 --files 8 >/dev/null
# A board before its first run: no settings (the editor writes the defaults) and no inclusion file
# (the first run builds it).
rm -f "$BBS/VANTRIX.INI" "$BBS/VANTRIX.INC"
mkdir "$work/top" && ln -s "$build" "$work/top/build"

export VANTRIX_NODELAY=1 TZ=UTC
(cd "$work/top" && bash -euo pipefail "$work/steps.sh") >"$work/steps.out" 2>&1 || {
  cat "$work/steps.out"; echo "README steps failed"; exit 1; }
grep -q "VANTRIX ended with reason 0" "$work/steps.out" || { cat "$work/steps.out"; exit 1; }
for f in VANTRIX VTXCFG KORVATAB; do [ -x "$PREFIX/bin/$f" ] || { echo "$f not installed"; exit 1; }; done
[ -s "$BBS/VANTRIX.INI" ] || { echo "the editor wrote no settings"; exit 1; }
[ "$(grep -c . "$BBS/VANTRIX.INC")" -eq 6 ] || { echo "the first run did not name the six directories"; exit 1; }
grep -q "Total Number of Files Listed" "$BBS/VANTRIX.UTF8.TXT" || { echo "no converted report"; exit 1; }
if grep -q $'\r' "$BBS/VANTRIX.UTF8.TXT"; then echo "CR left in the converted report"; exit 1; fi
ls "$BBS"/files/dir00001/FILES.BBS >/dev/null

# The cron line, with the sysop's folders replaced by the demo's and the five time fields dropped: a
# later run, with the inclusion file of the first.
cron=$(sed -e "s|/srv/bbs|$BBS|g" -e "s|/usr/local|$PREFIX|g" "$work/cron.txt" | sed "s/^ *//" | cut -d" " -f6-)
rm -f "$BBS/VANTRIX.LST"
cp "$BBS/VANTRIX.INC" "$work/first.inc"
(cd / && env -i PATH=/usr/bin:/bin VANTRIX_NODELAY=1 sh -c "$cron")
grep -q "Total Number of Files Listed" "$BBS/VANTRIX.LST" || { echo "cron line made no report"; exit 1; }
cmp -s "$BBS/VANTRIX.INC" "$work/first.inc" || { echo "the cron line rebuilt the inclusion file"; exit 1; }
# The door line, with the caller on the far end of a socket given as standard input; the chain file
# is what WWIV would write: the caller's name on line 2, ANSI off on line 14, COM1 on line 21.
{
  for n in $(seq 1 24); do
    case $n in 2) echo "A CALLER";; 14) echo 0;; 21) echo 1;; *) echo;; esac
  done
} | sed 's/$/\r/' >"$BBS/CHAIN.TXT"
"$build/bin/door_peer" "$work/caller.out" -- bash -c "$(cat "$work/door.sh")" ||
  { echo "door run failed"; exit 1; }
grep -q "is building file list." "$work/caller.out" || { echo "the caller saw nothing"; exit 1; }
grep -q "Total bytes" "$work/caller.out" || { echo "the caller got no totals"; exit 1; }
grep -q "User executing program: A CALLER" "$BBS/VANTRIX.LOG" || { echo "no door log lines"; exit 1; }
# The WWIV 5 board's block, on a board written by mkbbs --wwiv5 before its first run: no CONFIG.DAT,
# no drive mapping.
wwiv5=$work/bbs5
"$build/bin/mkbbs" "$wwiv5" --wwiv5 --dirs 6 --files 8 >/dev/null
rm -f "$wwiv5/VANTRIX.INI" "$wwiv5/VANTRIX.INC"
(cd "$work/top" && env -u VANTRIX_DRIVE_C BBS="$wwiv5" COMSPEC=/bin/sh bash -euo pipefail "$work/wwiv5.sh") \
  >"$work/wwiv5.out" 2>&1 || { cat "$work/wwiv5.out"; echo "the WWIV 5 block failed"; exit 1; }
grep -q "VANTRIX ended with reason 0" "$work/wwiv5.out" || { cat "$work/wwiv5.out"; exit 1; }
[ ! -e "$wwiv5/CONFIG.DAT" ] || { echo "the WWIV 5 board has a CONFIG.DAT"; exit 1; }
[ "$(grep -c . "$wwiv5/VANTRIX.INC")" -eq 6 ] || { echo "the WWIV 5 run did not name the six directories"; exit 1; }
grep -q "Total Number of Files Listed" "$wwiv5/VANTRIX.LST" || { echo "no WWIV 5 report"; exit 1; }
echo "README usage steps: all passed"
