#!/usr/bin/env bash
# quarn2dif-batch.exe under Wine as people use it from a console: relative
# names, run twice in the log's folder, wildcards it expands itself, names
# without regard to case, and backslashes in what it prints.
#   console.sh WINDOWS_BATCH WINE_PREFIX
set -u
windows=$1
export WINEPREFIX=$2 WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
fail() { echo "FAILED: $*"; exit 1; }
command -v wine >/dev/null || fail "wine is missing (scripts/install-deps installs it)"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/quarn2dif-console-XXXXXX)
trap 'cd /; rm -rf "$work"; bash "$here/../support/wine_cleanup.sh" "$WINEPREFIX"' EXIT
for name in a b; do printf '"Time","%s"\r\n12:00:00.000,1\r\n12:00:00.500,2\r\n\r\n' "$name" >"$work/$name.csv"; done
: >"$work/empty.ini"
mkdir "$work/out"
cd "$work" || fail "no folder"
folder=$(winepath -w "$work")

run() {  # the arguments; sets out, err and code
  wine "$windows" --settings empty.ini "$@" >out.txt 2>err.txt
  code=$?
  out=$(tr -d '\r' <out.txt)
  err=$(tr -d '\r' <err.txt)
  rm -f out.txt err.txt
}

run a.csv
[ "$code" = 0 ] || fail "a.csv: exit $code: $err"
[ "$out" = "$folder\\a.dif" ] || fail "a.csv listed as '$out'"
run a.csv
[ "$code" = 0 ] || fail "a.csv a second time: exit $code: $err"

run --output-dir out 'b.*'
[ "$code" = 0 ] || fail "--output-dir out b.*: exit $code: $err"
[ "$out" = "$folder\\out\\b.dif" ] || fail "b.* listed as '$out'"
[ -f out/b.dif ] || fail "out/b.dif was not written"

cp a.dif A2.DIF
run '*.csv' A2.DIF
[ "$code" = 0 ] || fail "*.csv A2.DIF: exit $code: $err"
[ "$out" = "$folder\\a.dif
$folder\\b.dif" ] || fail "*.csv listed as '$out'"
[ "$err" = "quarn2dif-batch: $folder\\A2.DIF: skipped: a DIF file, not a log" ] || fail "A2.DIF: '$err'"

run 'none*.csv'
[ "$code" = 1 ] || fail "none*.csv: exit $code"
case "$err" in *'none*.csv: cannot be read'*) ;; *) fail "none*.csv: '$err'" ;; esac
for asked in /? /h /H -?; do
  run "$asked"
  [ "$code" = 0 ] || fail "$asked: exit $code: $err"
  case "$out" in "Usage: quarn2dif-batch"*) ;; *) fail "$asked printed '$out'" ;; esac
done
echo "relative names, wildcards, case, separators and /?, /h, -? as a Windows console tool"
