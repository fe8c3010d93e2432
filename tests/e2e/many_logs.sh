#!/usr/bin/env bash
# Several logs at once, as people bring them: typed as a list in the real file
# dialog, and given as arguments (as a file manager's "Open With" gives them);
# the files compared byte for byte with the batch converter's. Then a log
# given alone that cannot be read, and the command line's own answers.
#   many_logs.sh PROGRAM BATCH DATA_DIR
# SCREENSHOT=file.png keeps a picture of the window holding several logs.
set -u
program=$1 batch=$2 data=$3

source "$(dirname "$0")/desktop.sh"
command -v Xvfb >/dev/null || skip "no Xvfb, so no X server can be started"
for tool in xdotool xwininfo import; do
  command -v $tool >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

open_scratch many
mkdir -p "$work/bin" "$work/logs" "$work/home/.config" "$work/runtime"
cp "$program" "$work/bin/quarn2dif"
logs=$work/logs
latin1=$'caf\xe9.csv'  # a name in Latin-1, as an old card may hold
cp "$data/run 1.csv" "$logs/run 1.csv"
sed 's/^12:00:0/12:30:0/' "$data/run 1.csv" >"$logs/day 2.csv"
cp "$data/run 1.csv" "$logs/$latin1"
printf '"Time","Other"\r\n12:00:00.000,1\r\n12:00:01.000,2\r\n12:00:02.000,3\r\n' >"$logs/other.csv"
: >"$work/none.ini"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME XDG_CURRENT_DESKTOP DESKTOP_SESSION GTK_MODULES

# The command line's own answers come without a display.
out=$(env -u DISPLAY "$work/bin/quarn2dif" --help) || fail "--help failed"
[[ $out == "Usage: quarn2dif [LOG]..."* ]] || fail "--help says: $out"
out=$(env -u DISPLAY "$work/bin/quarn2dif" --version) || fail "--version failed"
[[ $out == "quarn2dif "[0-9]* ]] || fail "--version says: $out"
env -u DISPLAY "$work/bin/quarn2dif" -x "$logs/run 1.csv" >"$work/out" 2>"$work/err"
code=$?
[ $code -eq 2 ] && [ ! -s "$work/out" ] && [ "$(head -n 1 "$work/err")" = "quarn2dif: unrecognized option '-x'" ] ||
  fail "a wrong option gave $code: $(cat "$work/err")"

start_xvfb
title='^Quarn Settings V0.71$'

start() {
  (cd "$work" && exec "$work/bin/quarn2dif" "$@") >"$work/app.log" 2>&1 &
  app_pid=$!
}

# Run 1: four logs typed as a list in the dialog; one has other columns, one is missing.
start
until_ok 30 found "Choose a Quarn CSV file" || fail "no file dialog: $(cat "$work/app.log")"
dialog=$(window_of "Choose a Quarn CSV file")
until_ok 10 painted "$dialog"
xdotool windowfocus --sync "$dialog"
xdotool type --delay 20 "/$logs"  # a leading "//" keeps the dialog from completing a name
xdotool key Home Delete
until_ok 10 painted "$dialog"
typed=$(shot "$dialog")
xdotool key Return
# In the folder now: the field emptied and the list changed, and it is still.
until_ok 10 changed "$dialog" "$typed" || fail "the dialog did not enter $logs"
until_ok 10 painted "$dialog"
xdotool type --delay 20 '"run 1.csv" "day 2.csv" "other.csv" "missing.csv"'
xdotool key Return
window=""
settings_window
click_at "$window" 145 125  # "Convert", below two rows
dismiss_message "$title"
finish
[ ! -e "$logs/other.dif" ] && [ ! -e "$logs/missing.dif" ] || fail "a log left out was converted: $(ls "$logs")"
same_as_batch "$logs/run 1.csv" "$logs/day 2.csv"
[ -e "$logs/day 2.dif" ] || fail "day 2.csv was not converted"

# Run 2: three logs as arguments, no dialog; one of them named in Latin-1.
rm "$logs"/*.dif "$work/bin/quarn2dif.ini"
start "$logs/run 1.csv" "$logs/day 2.csv" "$logs/$latin1"
settings_window
found "Choose a Quarn CSV file" && fail "a file dialog with logs given"
if [ -n "${SCREENSHOT:-}" ]; then import -window "$window" "$SCREENSHOT"; fi
click_at "$window" 145 125
finish
same_as_batch "$logs/run 1.csv" "$logs/day 2.csv" "$logs/$latin1"
[ -e "$logs/${latin1%.csv}.dif" ] || fail "the log named in Latin-1 was not converted"
[ -e "$work/bin/quarn2dif.ini" ] || fail "the settings were not saved"

# Run 3: a log given alone that cannot be read is named before the program ends.
rm "$work/bin/quarn2dif.ini"
window=""
start "$logs/gone.csv"
dismiss_message "$title"
finish
[ ! -e "$work/bin/quarn2dif.ini" ] || fail "a run without a log wrote settings"

echo "many logs: all three runs as expected"
