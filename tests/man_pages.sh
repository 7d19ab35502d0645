#!/usr/bin/env bash
# The manual pages pass groff and mandoc with every warning on, and the VANTRIX page, the README and
# the manual VANTRIX.DOC each give every reason the lister can end with, with its text as the
# program has it. Arguments: the source folder.
set -euo pipefail
root=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

for page in "$root"/docs/*.[1-9]; do
  name=$(basename "$page")
  if ! groff -t -ww -z -man "$page" >"$work/groff.out" 2>&1 || [ -s "$work/groff.out" ]; then
    echo "groff on $name:"; cat "$work/groff.out"; fail=1
  fi
  if ! mandoc -Tlint "$page" >"$work/mandoc.out" 2>&1 || [ -s "$work/mandoc.out" ]; then
    echo "mandoc on $name:"; cat "$work/mandoc.out"; fail=1
  fi
done
# Each page, and the changelog's latest entry, names the package's version.
version=$(sed -n 's/^project(vantrix VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "no version in CMakeLists.txt"; exit 1; }
for page in VANTRIX.1 VTXCFG.1 KORVATAB.1 vantrix.ini.5; do
  [ -f "$root/docs/$page" ] || { echo "no page $page"; fail=1; continue; }
  grep -q "^\.TH .* \"Vantrix for Linux $version\" " "$root/docs/$page" || { echo "$page: not version $version"; fail=1; }
done
head -1 "$root/docs/changelog" | grep -q "^vantrix ($version) " || { echo "the changelog's entry is not $version"; fail=1; }

# The reasons the lister ends with, from the programs' one table of reasons: the lister's rows
# {Reason::kName, number, "text" with %s for a name, ..., kLister}.
grep -ohE '^ *\{Reason::k[A-Za-z]+, [0-9]+, "[^"]*", k[A-Za-z]+, kLister\},$' "$root/common/reasons.cpp" |
  sed -E 's/^ *\{Reason::k[A-Za-z]+, ([0-9]+), "(.*)", k[A-Za-z]+, kLister\},$/\1\t\2/' | sort -u >"$work/reasons"
[ "$(wc -l <"$work/reasons")" -ge 30 ] || { echo "the reasons were not found in the sources"; exit 1; }

# Each table as plain text: the man page's EXIT STATUS section as formatted, the README's section
# "Exit reasons", the manual's section 11.
mandoc -Tascii -O width=200 "$root/docs/VANTRIX.1" | sed $'s/.\b//g' |
  awk '/^EXIT STATUS/{on=1; next} /^[A-Z]/{on=0} on' >"$work/VANTRIX.1.txt"
awk '/^#+ Exit reasons/{on=1; next} /^#/{on=0} on' "$root/README.md" >"$work/README.md.txt"
awk '/^11\. EXIT REASONS/{on=1; next} /^12\. /{on=0} on' "$root/docs/VANTRIX.DOC" >"$work/VANTRIX.DOC.txt"

for table in VANTRIX.1 README.md VANTRIX.DOC; do
  text="$work/$table.txt"
  [ -s "$text" ] || { echo "$table has no table of exit reasons"; fail=1; continue; }
  while IFS=$'\t' read -r number message; do
    # The message with its %s as any text (a placeholder), everything else literal.
    pattern=$(printf '%s' "$message" | sed -e 's/[][\.*^$/|()+?{}]/\\&/g' -e 's/%s/.+/g')
    grep -qE "(^|[^0-9])$number([^0-9]|$)" "$text" || { echo "$table: no reason $number"; fail=1; }
    grep -qE "$pattern" "$text" || { echo "$table: no text for reason $number: $message"; fail=1; }
  done <"$work/reasons"
done
[ "$fail" -eq 0 ] && echo "manual pages and reason tables: all passed"
exit "$fail"
