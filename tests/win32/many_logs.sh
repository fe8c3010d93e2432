#!/usr/bin/env bash
# quarn2dif.exe under Wine with several logs: typed as a list in the real file
# dialog, and given as arguments (as dragging them onto the program or "Send
# to" gives them), one of them missing; the files compared byte for byte with
# the batch converter's. Then the command line's answers in message boxes.
#   many_logs.sh PROGRAM BATCH DATA_DIR WINE_PREFIX
# SCREENSHOT=file.png keeps a picture of the window holding several logs.
set -u
program=$1 batch=$2 data=$3
source "$(dirname "$0")/../e2e/desktop.sh"
open_wine_desktop "$4" wine-many

mkdir -p "$work/bin" "$work/logs"
cp "$program" "$work/bin/quarn2dif.exe"
logs=$work/logs
cp "$data/run 1.csv" "$logs/run 1.csv"
sed 's/^12:00:0/12:30:0/' "$data/run 1.csv" >"$logs/day 2.csv"
printf '"Time","Other"\r\n12:00:00.000,1\r\n12:00:01.000,2\r\n12:00:02.000,3\r\n' >"$logs/other.csv"
: >"$work/none.ini"
title='^Quarn Settings V0.71$'

start() {
  (cd "$work" && exec wine "$work/bin/quarn2dif.exe" "$@") >"$work/app.log" 2>&1 &
  app_pid=$!
}

# Run 1: three logs typed as a list in the dialog, one of other columns.
start
until_ok 60 found '^Choose a Quarn CSV file$' || fail "no file dialog: $(cat "$work/app.log")"
dialog=$(window_of '^Choose a Quarn CSV file$')
until_ok 10 painted "$dialog"
activate "$dialog"
xdotool type --delay 30 "$(winepath -w "$logs")"
until_ok 10 painted "$dialog"
typed=$(shot "$dialog")
xdotool key Return
# In the folder now: the field emptied and the list changed, and it is still.
until_ok 10 changed "$dialog" "$typed" || fail "the dialog did not enter $logs"
until_ok 10 painted "$dialog"
xdotool type --delay 30 '"run 1.csv" "day 2.csv" "other.csv"'
xdotool key Return
window=""
settings_window
click_at "$window" 145 125  # "Convert", below two rows
dismiss_message "$title"
finish
[ ! -e "$logs/other.dif" ] || fail "the log of other columns was converted"
[ -e "$logs/day 2.dif" ] || fail "day 2.csv was not converted"
same_as_batch "$logs/run 1.csv" "$logs/day 2.csv"

# Run 2: logs as arguments, as Explorer passes them: no dialog; a missing one is named at the end.
rm "$logs"/*.dif "$work/bin/quarn2dif.ini"
start "$(winepath -w "$logs/run 1.csv")" "$(winepath -w "$logs/gone.csv")" "$(winepath -w "$logs/day 2.csv")"
window=""
settings_window
found '^Choose a Quarn CSV file$' && fail "a file dialog with logs given"
if [ -n "${SCREENSHOT:-}" ]; then import -window "$window" "$SCREENSHOT"; fi
click_at "$window" 145 125
dismiss_message "$title"
finish
same_as_batch "$logs/run 1.csv" "$logs/day 2.csv"
[ -e "$logs/day 2.dif" ] || fail "day 2.csv was not converted"

# The command line's answers: no console, so message boxes; a wrong option ends with 2.
window=""
start --version
dismiss_message '^quarn2dif$'
finish
start -x
dismiss_message '^quarn2dif$'
until_ok 60 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "the program did not end"
wait "$app_pid"
code=$?
app_pid=""
[ $code -eq 2 ] || fail "a wrong option ended with $code"

echo "many logs under Wine: all runs as expected"
