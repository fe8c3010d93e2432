#!/usr/bin/env bash
# quarn2dif-batch.exe under Wine and quarn2dif-batch on Linux convert the same
# logs with the same settings into the same bytes.
#   cross_check.sh LINUX_BATCH WINDOWS_BATCH MAKE_LOG DATA_DIR WINE_PREFIX
set -u
linux=$1 windows=$2 make_log=$3 data=$4
export WINEPREFIX=$5 WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
fail() { echo "FAILED: $*"; exit 1; }
command -v wine >/dev/null || fail "wine is missing (scripts/install-deps installs it)"
work=$(mktemp -d /tmp/quarn2dif-cross-XXXXXX)
trap 'rm -rf "$work"; bash "$(dirname "$0")/../support/wine_cleanup.sh" "$WINEPREFIX"' EXIT
mkdir -p "$work/logs" "$work/linux" "$work/windows"

for rows in 0 1 65536 65537 200000; do "$make_log" "$work/logs/rows $rows.csv" "$rows"; done
cp "$data/run 1.csv" "$data/nine_channels.csv" "$work/logs/"
cp "$data/run 1.csv" "$work/logs/Lüfter °C – Tag 2.csv"
printf '"Zeit","Drehzahl ü","Öltemperatur °C"\r\n12:00:00.000,800,90\r\n12:00:00.500,900,91\r\n\r\n' >"$work/logs/umlaut header.csv"
printf '[Channel2]\r\nName = Ladedruck ü\r\nUnit = °\r\n' >"$work/settings.ini"
off="$work/off.ini"
for k in 1 2 3 4 5 6 7 8 9; do printf '[Channel%d]\r\nEnabled = 0\r\n' "$k"; done >"$off"

convert() {  # settings, then the logs; into linux/ and windows/
  local settings=$1 logs=()
  shift
  for log in "$@"; do logs+=("$work/logs/$log"); done
  "$linux" --settings "$settings" --output-dir "$work/linux" "${logs[@]}" >/dev/null ||
    fail "quarn2dif-batch: exit $?"
  local wlogs=()
  for log in "${logs[@]}"; do wlogs+=("$(winepath -w "$log")"); done
  wine "$windows" --settings "$(winepath -w "$settings")" --output-dir "$(winepath -w "$work/windows")" "${wlogs[@]}" \
    >"$work/wine.log" 2>&1 || fail "quarn2dif-batch.exe: exit $?: $(cat "$work/wine.log")"
}
convert "$work/settings.ini" "rows 0.csv" "rows 1.csv" "rows 65536.csv" "rows 65537.csv" "rows 200000.csv" \
  "run 1.csv" "nine_channels.csv" "Lüfter °C – Tag 2.csv" "umlaut header.csv"
mkdir "$work/logs/off" && cp "$work/logs/run 1.csv" "$work/logs/off/every channel off.csv"
convert "$off" "off/every channel off.csv"

count=$(ls "$work/linux" | wc -l)
[ "$count" -ge 14 ] || fail "only $count files written: $(ls "$work/linux")"
diff -r "$work/linux" "$work/windows" >"$work/diff.log" || fail "the files differ: $(head -c 2000 "$work/diff.log")"
echo "cross-check: $count files byte for byte the same from Linux and from Windows under Wine"
