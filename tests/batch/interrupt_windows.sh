#!/usr/bin/env bash
# quarn2dif-batch.exe under Wine, interrupted while it writes a file: by
# Ctrl+C, which its handler takes (it ends with 130), and by SIGTERM and
# SIGHUP, which end the process without it (as closing the console or a
# shutdown may): either way the file being written is removed and the files
# listed are complete.
#   interrupt.sh WINDOWS_BATCH MAKE_LOG WINE_PREFIX
set -u
windows=$1 make_log=$2
export WINEPREFIX=$3 WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
fail() { echo "FAILED: $*"; ls -la "$work" 2>/dev/null; cat "$work/err" 2>/dev/null; exit 1; }
command -v wine >/dev/null || fail "wine is missing (scripts/install-deps installs it)"
work=$(mktemp -d /tmp/quarn2dif-interrupt-XXXXXX)
trap 'rm -rf "$work"; bash "$(dirname "$0")/../support/wine_cleanup.sh" "$WINEPREFIX"' EXIT
"$make_log" "$work/long.csv" 3000000
: >"$work/empty.ini"

for signal in INT TERM HUP; do
  # Job control, so that the background program takes the signal; Wine hands
  # SIGINT to the console's handler as Ctrl+C, and ends the process at the others.
  set -m
  wine "$windows" --settings "$(winepath -w "$work/empty.ini")" "$(winepath -w "$work/long.csv")" \
    >"$work/out" 2>"$work/err" &
  pid=$!
  # Stopped while a temporary of its holds bytes, it takes the signal in the
  # middle of a file, whatever the speed of the disk. (Not in the instant
  # between making a temporary and marking it to go with its handle: a
  # signal that ends the process there leaves it empty, for the next run to
  # remove as an ended run's.)
  has_temporary() { compgen -G "$work/.quarn2dif-*.tmp" >/dev/null; }
  writing() { [ -n "$(find "$work" -maxdepth 1 -name '.quarn2dif-*.tmp' -size +0c -print -quit)" ]; }
  stopped() { [[ "$(ps -o stat= -p "$pid" 2>/dev/null)" == T* ]]; }
  seen=
  deadline=$((SECONDS + 120))
  while [ -z "$seen" ] && kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
    writing || continue
    kill -STOP "$pid"
    until stopped || ! kill -0 "$pid" 2>/dev/null; do :; done
    if writing; then seen=1; else kill -CONT "$pid"; fi
  done
  kill -"$signal" "$pid"
  kill -CONT "$pid"
  # Under job control a wait also returns for the stop: wait until it ended.
  while :; do
    wait "$pid"
    code=$?
    kill -0 "$pid" 2>/dev/null || break
  done
  [ -n "$seen" ] || fail "the program ended before it wrote a temporary"
  [ "$signal" != INT ] || [ "$code" = 130 ] || fail "exit code $code, not 130: $(cat "$work/err")"
  # Wine's server closes a process's handles once it has noticed its end.
  deadline=$((SECONDS + 20))
  while has_temporary && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  leftover=$(compgen -G "$work/.quarn2dif-*.tmp")
  [ -z "$leftover" ] || fail "SIG$signal: the temporary stayed: $leftover"
  listed=$(tr -d '\r' <"$work/out" | wc -l)
  files=$(compgen -G "$work/long_*.dif" | wc -l)
  [ "$listed" = "$files" ] || fail "$files files written, $listed listed"
  [ "$files" -lt 46 ] || fail "every file was written: the interruption came too late"
  shopt -s nullglob
  for f in "$work"/long_*.dif; do
    [ "$(tail -c 11 "$f" | od -An -c | tr -d ' \n')" = '-1,0\r\nEOD\r\n' ] || fail "$f is incomplete"
  done
  echo "SIG$signal after $files files; the temporary was removed"
  rm -f "$work"/long_*.dif "$work/out" "$work/err"
done
