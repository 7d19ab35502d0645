#!/usr/bin/env bash
# The installed examples: the systemd service and timer pass systemd-analyze verify, and the service's
# command line with the settings of the example file lists a demo BBS; the logrotate example passes
# logrotate -d and rotates the demo's VANTRIX.LOG, which the next run makes anew. Arguments: the
# build folder.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
examples="$prefix/share/doc/vantrix/examples"
for f in vantrix@.service vantrix@.timer vantrix.conf vantrix.logrotate; do
  [ -s "$examples/$f" ] || { echo "example $f not installed"; exit 1; }
done

# systemd-analyze verify, on an instance of each template. It looks up the units' Documentation=
# pages with man, so the installed pages are put on MANPATH.
mkdir "$work/units"
cp "$examples/vantrix@.service" "$work/units/vantrix@demo.service"
cp "$examples/vantrix@.timer" "$work/units/vantrix@demo.timer"
verify() { MANPATH="$prefix/share/man" systemd-analyze verify "$@" 2>&1; }
out=$(verify "$work/units/vantrix@demo.service" "$work/units/vantrix@demo.timer") || {
  echo "systemd-analyze verify failed:"; echo "$out"; exit 1; }
[ -z "$out" ] || { echo "systemd-analyze verify warned:"; echo "$out"; exit 1; }
# The check itself finds a unit whose program does not exist.
sed 's/^ExecStart=env /ExecStart=no-such-program-here /' "$examples/vantrix@.service" >"$work/units/broken@demo.service"
if verify "$work/units/broken@demo.service" >/dev/null; then echo "verify accepted a broken unit"; exit 1; fi
grep -q '^OnCalendar=\*-\*-\* 03:15:00$' "$examples/vantrix@.timer" || { echo "the timer is not nightly at 03:15"; exit 1; }

# The service's command line as systemd runs it (${BBS} one word, $VANTRIX_SWITCHES split at
# blanks), in a clean environment holding the example settings with the demo's folders.
bbs="$work/bbs"
"$build/bin/mkbbs" "$bbs" --drive C --lower-case-disk --dirs 4 --files 6 >/dev/null
sed -e "s|/srv/bbs|$bbs|g" "$examples/vantrix.conf" >"$work/demo.conf"
exec_start=$(sed -n 's/^ExecStart=//p' "$examples/vantrix@.service")
command=${exec_start//'${BBS}'/'"$BBS"'}
run_service() {
  (cd / && env -i PATH="$prefix/bin:/usr/bin:/bin" VANTRIX_NODELAY=1 TZ=UTC \
    sh -c "set -a; . '$work/demo.conf'; set +a; exec $command" </dev/null >"$work/service.out" 2>&1)
}
run_service || { cat "$work/service.out"; echo "the service's command failed"; exit 1; }
grep -q "Total Number of Files Listed" "$bbs/VANTRIX.LST" || { echo "the service made no report"; exit 1; }
grep -q "^/Q toggle" "$bbs/VANTRIX.LOG" || { echo "the service's switches did not reach the lister"; exit 1; }

# logrotate: the example with the demo's log, checked, then forced to rotate.
sed -e "s|/srv/bbs|$bbs|g" "$examples/vantrix.logrotate" >"$work/logrotate.conf"
chmod 644 "$work/logrotate.conf"
out=$(logrotate -d -s "$work/logrotate.state" "$work/logrotate.conf" 2>&1) || {
  echo "logrotate -d failed:"; echo "$out"; exit 1; }
if grep -qi 'error' <<<"$out"; then echo "logrotate -d reported an error:"; echo "$out"; exit 1; fi
grep -q "considering log $bbs/VANTRIX.LOG" <<<"$out" || { echo "logrotate did not consider the log:"; echo "$out"; exit 1; }
logrotate -f -s "$work/logrotate.state" "$work/logrotate.conf"
[ -s "$bbs/VANTRIX.LOG.1" ] && [ ! -e "$bbs/VANTRIX.LOG" ] || { echo "the log was not rotated"; ls "$bbs"; exit 1; }
run_service || { cat "$work/service.out"; echo "the run after the rotation failed"; exit 1; }
[ "$(grep -c 'log file opened' "$bbs/VANTRIX.LOG")" -eq 1 ] || { echo "the next run made no new log"; exit 1; }
echo "examples: all passed"
