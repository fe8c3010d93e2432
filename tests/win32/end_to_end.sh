#!/usr/bin/env bash
# quarn2dif.exe under Wine, on a private X server with a window manager,
# driven as a user would: choose the log in the real file dialog, check the
# client area, open and cancel the colour picker, untick a box, type a name,
# press "Convert"; then once more choose the log and close the window.
#   end_to_end.sh PROGRAM X_CLOSE DATA_DIR WINE_PREFIX
# SCREENSHOT=file.png keeps a picture of the window before "Convert".
set -u
program=$1 x_close=$2 data=$3
source "$(dirname "$0")/../e2e/desktop.sh"
open_wine_desktop "$4" wine-e2e

# A portable copy keeps its settings beside itself: it runs from a folder of ours.
mkdir -p "$work/bin" "$work/logs"
cp "$program" "$work/bin/quarn2dif.exe"
cp "$data/run 1.csv" "$work/logs/run 1.csv"
log=$(winepath -w "$work/logs/run 1.csv")

start() {
  (cd "$work" && exec wine "$work/bin/quarn2dif.exe") >"$work/app.log" 2>&1 &
  app_pid=$!
}
choose_log() {
  until_ok 60 found '^Choose a Quarn CSV file$' || fail "no file dialog: $(cat "$work/app.log")"
  local dialog
  dialog=$(window_of '^Choose a Quarn CSV file$')
  until_ok 10 painted "$dialog"
  activate "$dialog"
  xdotool type --delay 30 "$log"
  xdotool key Return
  until_ok 30 found '^Quarn Settings V0.71$' || fail "no settings window: $(cat "$work/app.log")"
  window=$(window_of '^Quarn Settings V0.71$')
  until_ok 10 painted "$window"
  [ "$(size "$window")" = 480x370 ] || fail "the client area is $(size "$window"), not 480x370"
}

# Run 1: the colour picker opened and cancelled; row 2 off, row 1 renamed; Convert.
start
choose_log
click_at "$window" 315 50  # the colour swatch of row 1
until_ok 20 found '^Colour of row 1, Lambda$' || fail "no colour picker"
picker=$(window_of '^Colour of row 1, Lambda$')
until_ok 10 painted "$picker"
activate "$picker"
xdotool key Escape
until_ok 20 gone '^Colour of row 1, Lambda$' || fail "the colour picker stayed open"
click_at "$window" 35 80    # the box of row 2
click_at "$window" 145 50   # the name of row 1
xdotool key End shift+Home
until_ok 10 painted "$window"
before=$(shot "$window")
xdotool type --delay 30 "AFR"
until_ok 10 changed "$window" "$before" || fail "the typed name did not show"
until_ok 10 painted "$window"
if [ -n "${SCREENSHOT:-}" ]; then import -window "$window" "$SCREENSHOT"; fi
click_at "$window" 145 125  # "Convert", below two rows
finish
cmp "$work/logs/run 1.dif" "$data/run_1_edited.dif" || fail "the DIF file differs from the golden file"
cmp "$work/bin/quarn2dif.ini" "$data/run_1_edited_settings.ini" || fail "the settings file differs from the golden file"

# Run 2: choose the log and close the window: the settings are written, no export.
rm "$work/logs/run 1.dif" "$work/bin/quarn2dif.ini"
start
choose_log
"$x_close" "$window"
finish
[ ! -e "$work/logs/run 1.dif" ] || fail "closing the window exported"
cmp "$work/bin/quarn2dif.ini" "$data/run_1_settings.ini" || fail "the settings file after closing differs"
[ "$(ls -A "$work/logs")" = "run 1.csv" ] || fail "stray files beside the log: $(ls -A "$work/logs")"

echo "end to end under Wine: both runs as expected"
