#!/usr/bin/env bash
# The Debian package: cpack -G DEB makes it from the build, its control fields and contents are
# checked, lintian finds no error or warning in it, and the programs extracted from it list a demo
# BBS that has neither settings nor an inclusion file, the lister starting the packaged editor.
# Arguments: the build folder.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$version" ] || { echo "no package version in CPackConfig.cmake"; exit 1; }
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >"$work/cpack.out" 2>&1 || {
  cat "$work/cpack.out"; echo "cpack failed"; exit 1; }
deb="$work/pkg/vantrix_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work/pkg"; echo "no package $deb"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vantrix ] || { echo "package name: $(field Package)"; exit 1; }
[ "$(field Version)" = "$version" ] || { echo "version: $(field Version)"; exit 1; }
# Found by dpkg-shlibdeps from the programs' libraries.
for lib in libc6 libncursesw6 libstdc++6; do
  field Depends | tr ',' '\n' | sed -e 's/^ *//' -e 's/ .*//' | grep -qxF "$lib" || {
    echo "no dependency on $lib: $(field Depends)"; exit 1; }
done
field Maintainer | grep -qE '^[^<]+ <[^@ ]+@[^> ]+>$' || { echo "maintainer: $(field Maintainer)"; exit 1; }
[ "$(field Description | wc -l)" -ge 3 ] || { echo "description: $(field Description)"; exit 1; }

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./||' >"$work/contents"
for f in usr/bin/VANTRIX usr/bin/VTXCFG usr/bin/KORVATAB \
  usr/share/man/man1/VANTRIX.1.gz usr/share/man/man1/VTXCFG.1.gz usr/share/man/man1/KORVATAB.1.gz \
  usr/share/man/man5/vantrix.ini.5.gz \
  usr/share/doc/vantrix/README.md usr/share/doc/vantrix/VANTRIX.DOC usr/share/doc/vantrix/copyright \
  usr/share/doc/vantrix/changelog.gz usr/share/doc/vantrix/examples/vantrix@.service \
  usr/share/doc/vantrix/examples/vantrix@.timer usr/share/doc/vantrix/examples/vantrix.conf \
  usr/share/doc/vantrix/examples/vantrix.logrotate; do
  grep -qx "$f" "$work/contents" || { echo "not in the package: $f"; exit 1; }
done
if grep -vE '^(usr/.*)?$' "$work/contents" | grep -q .; then
  echo "files outside /usr:"; grep -vE '^(usr/.*)?$' "$work/contents"; exit 1
fi

lintian --fail-on error,warning "$deb" >"$work/lintian.out" 2>&1 || {
  cat "$work/lintian.out"; echo "lintian found errors or warnings"; exit 1; }

# The programs as installed from the package, under a temporary root.
root="$work/root"
dpkg-deb -x "$deb" "$root"
grep -q "Expat" "$root/usr/share/doc/vantrix/copyright" || { echo "the copyright file names no licence"; exit 1; }
for page in "$root"/usr/share/man/man1/*.gz "$root"/usr/share/man/man5/*.gz; do
  out=$(zcat "$page" | groff -t -ww -z -man 2>&1) && [ -z "$out" ] || { echo "$page: $out"; exit 1; }
done
help=$("$root/usr/bin/VANTRIX" --help)
grep -qxF "  $root/usr/share/doc/vantrix" <<<"$help" || { echo "--help does not name the installed docs:"; echo "$help"; exit 1; }
"$root/usr/bin/VANTRIX" --version | grep -qx "VANTRIX (Vantrix for Linux) $version, Vantrix v2.10" || {
  echo "wrong version line"; exit 1; }

bbs="$work/bbs"
"$build/bin/mkbbs" "$bbs" --dirs 5 --files 6 >/dev/null
rm -f "$bbs/VANTRIX.INI" "$bbs/VANTRIX.INC"
status=0
(cd "$bbs" && env -i PATH=/usr/bin:/bin COMSPEC=/bin/sh VANTRIX_NODELAY=1 TZ=UTC \
  "$root/usr/bin/VANTRIX" /A /E </dev/null >"$work/run.out" 2>&1) || status=$?
[ "$status" -eq 0 ] || { cat "$work/run.out"; echo "the packaged lister ended with $status"; exit 1; }
[ -s "$bbs/VANTRIX.INI" ] || { echo "the packaged editor wrote no settings"; exit 1; }
grep -q "VTXconfig v1.10 log opened" "$bbs/VANTRIX.LOG" || { echo "the packaged editor did not run"; exit 1; }
[ "$(grep -c . "$bbs/VANTRIX.INC")" -eq 5 ] || { echo "VANTRIX.INC does not name the five directories"; exit 1; }
grep -q "Total Number of Files Listed" "$bbs/VANTRIX.LST" || { echo "the packaged lister made no report"; exit 1; }
(cd "$bbs" && "$root/usr/bin/KORVATAB" >/dev/null) && [ "$(stat -c %s "$bbs/VANTRIX.DAT")" -eq 714 ] || {
  echo "the packaged KORVATAB wrote no table"; exit 1; }
echo "Debian package: all passed"
