#!/usr/bin/env bash
# quarn2dif-batch.exe under Wine, interrupted by Ctrl+C while it writes a
# file: the file being written is removed, the files listed are complete,
# and the program ends with 130.
#   interrupt.sh WINDOWS_BATCH MAKE_LOG WINE_PREFIX
set -u
windows=$1 make_log=$2
export WINEPREFIX=$3 WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
fail() { echo "FAILED: $*"; ls -la "$work" 2>/dev/null; cat "$work/err" 2>/dev/null; exit 1; }
command -v wine >/dev/null || fail "wine is missing (scripts/install-deps installs it)"
work=$(mktemp -d /tmp/quarn2dif-interrupt-XXXXXX)
trap 'rm -rf "$work"; bash "$(dirname "$0")/wine_cleanup.sh" "$WINEPREFIX"' EXIT
"$make_log" "$work/long.csv" 3000000
: >"$work/empty.ini"

# Job control, so that the background program takes SIGINT; Wine hands it to
# the console's handler as Ctrl+C.
set -m
wine "$windows" --settings "$(winepath -w "$work/empty.ini")" "$(winepath -w "$work/long.csv")" \
  >"$work/out" 2>"$work/err" &
pid=$!
# Stopped while a temporary of its stands there, it takes Ctrl+C in the
# middle of a file, whatever the speed of the disk.
has_temporary() { compgen -G "$work/.quarn2dif-*.tmp" >/dev/null; }
stopped() { [[ "$(ps -o stat= -p "$pid" 2>/dev/null)" == T* ]]; }
seen=
deadline=$((SECONDS + 120))
while [ -z "$seen" ] && kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
  has_temporary || continue
  kill -STOP "$pid"
  until stopped || ! kill -0 "$pid" 2>/dev/null; do :; done
  if has_temporary; then seen=1; else kill -CONT "$pid"; fi
done
kill -INT "$pid"
kill -CONT "$pid"
# Under job control a wait also returns for the stop: wait until it ended.
while :; do
  wait "$pid"
  code=$?
  kill -0 "$pid" 2>/dev/null || break
done
[ -n "$seen" ] || fail "the program ended before it wrote a temporary"
[ "$code" = 130 ] || fail "exit code $code, not 130: $(cat "$work/err")"
leftover=$(compgen -G "$work/.quarn2dif-*.tmp")
[ -z "$leftover" ] || fail "the temporary stayed: $leftover"
listed=$(tr -d '\r' <"$work/out" | wc -l)
files=$(compgen -G "$work/long_*.dif" | wc -l)
[ "$listed" = "$files" ] || fail "$files files written, $listed listed"
[ "$files" -lt 46 ] || fail "every file was written: the interruption came too late"
shopt -s nullglob
for f in "$work"/long_*.dif; do
  [ "$(tail -c 11 "$f" | od -An -c | tr -d ' \n')" = '-1,0\r\nEOD\r\n' ] || fail "$f is incomplete"
done
echo "interrupted after $files files; the temporary was removed"
