#!/usr/bin/env bash
# The built program under a real X server, driven as a user would: choose a
# log in the real file dialog, open and cancel the colour picker, press
# "Convert"; then once more choose the log and close the window; then under a
# window manager, check that the whole window, frame included, is centred.
#   end_to_end.sh PROGRAM X_CLOSE DATA_DIR
set -u
program=$1 x_close=$2 data=$3

source "$(dirname "$0")/desktop.sh"
command -v Xvfb >/dev/null || skip "no Xvfb, so no X server can be started"
command -v xdotool >/dev/null || fail "xdotool is missing (scripts/install-deps installs it)"
command -v xwininfo >/dev/null || fail "xwininfo is missing (scripts/install-deps installs it)"
command -v openbox >/dev/null || fail "openbox is missing (scripts/install-deps installs it)"

open_scratch e2e
start_xvfb

# The program keeps its settings beside itself, so it runs from a folder of ours.
mkdir -p "$work/bin" "$work/logs" "$work/home/.config" "$work/runtime"
cp "$program" "$work/bin/quarn2dif"
cp "$data/run 1.csv" "$work/logs/run 1.csv"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME XDG_CURRENT_DESKTOP DESKTOP_SESSION GTK_MODULES

choose_log() {
  until_ok 30 found "Choose a Quarn CSV file" || fail "no file dialog: $(cat "$work/app.log")"
  local dialog
  dialog=$(window_of "Choose a Quarn CSV file")
  until_ok 10 painted "$dialog"
  xdotool windowfocus --sync "$dialog"
  # A leading "//" keeps the dialog from completing a folder name while typing.
  xdotool type --delay 20 "/$work/logs/run 1.csv"
  xdotool key Home Delete Return
  until_ok 30 found "Quarn Settings V0.71" || fail "no settings window: $(cat "$work/app.log")"
  window=$(window_of "Quarn Settings V0.71")
  until_ok 10 painted "$window"
}

# Run 1: choose, open and cancel the colour picker, convert.
(cd "$work" && exec "$work/bin/quarn2dif") >"$work/app.log" 2>&1 &
app_pid=$!
choose_log
click_at "$window" 315 50  # the colour swatch of row 1
until_ok 20 found "Colour of row 1, Lambda" || fail "no colour picker"
picker=$(window_of "Colour of row 1, Lambda")
until_ok 10 painted "$picker"
xdotool windowfocus --sync "$picker"
xdotool key Escape
until_ok 20 bash -c "[ -z \"\$(xdotool search --onlyvisible --name 'Colour of row 1, Lambda' 2>/dev/null)\" ]" ||
  fail "the colour picker stayed open"
if [ -n "${SCREENSHOT:-}" ]; then import -window "$window" "$SCREENSHOT"; fi
click_at "$window" 145 125  # "Convert", below two rows
finish
cmp "$work/logs/run 1.dif" "$data/run 1.dif" || fail "the DIF file differs from the golden file"
cmp "$work/bin/quarn2dif.ini" "$data/run_1_settings.ini" || fail "the settings file differs from the golden file"
stray=$(find "$work/home/.config" -mindepth 1)
[ -z "$stray" ] || fail "something was written into the configuration folder: $stray"

# Run 2: choose the log and close the window; the settings are written, no export.
rm "$work/logs/run 1.dif" "$work/bin/quarn2dif.ini"
(cd "$work" && exec "$work/bin/quarn2dif") >"$work/app.log" 2>&1 &
app_pid=$!
choose_log
"$x_close" "$window"
finish
[ ! -e "$work/logs/run 1.dif" ] || fail "closing the window exported"
cmp "$work/bin/quarn2dif.ini" "$data/run_1_settings.ini" || fail "the settings file after closing differs"
[ "$(ls -A "$work/logs")" = "run 1.csv" ] || fail "stray files beside the log: $(ls -A "$work/logs")"

# Run 3: under a window manager the frame, title bar included, is centred on
# the 1024 x 768 screen; the window manager's close ends the program.
start_wm
(cd "$work" && exec "$work/bin/quarn2dif") >"$work/app.log" 2>&1 &
app_pid=$!
choose_log
extents() { xprop -id "$window" _NET_FRAME_EXTENTS | grep -o '[0-9, ]*$' | tr -d ' '; }
framed() { xprop -id "$window" _NET_FRAME_EXTENTS | grep -q ' = '; }
until_ok 10 framed || fail "the window manager did not frame the window"
# The window is placed once more when it is first painted in its frame: wait
# until the frame stands centred, title bar included.
centred() {
  IFS=, read -r left right top bottom <<<"$(extents)"
  read -r cx cy <<<"$(origin "$window")"
  frame_x=$((cx - left)) frame_y=$((cy - top))
  frame_w=$((480 + left + right)) frame_h=$((370 + top + bottom))
  centre_x=$((2 * frame_x + frame_w)) centre_y=$((2 * frame_y + frame_h))  # twice the centre
  [ $top -gt 0 ] && [ $centre_x -ge 1022 ] && [ $centre_x -le 1026 ] && [ $centre_y -ge 766 ] && [ $centre_y -le 770 ]
}
until_ok 10 centred ||
  fail "the frame ($frame_x,$frame_y ${frame_w}x$frame_h, extents $left,$right,$top,$bottom) is not centred on 1024x768"
"$x_close" "$window"
finish
kill "$wm_pid" 2>/dev/null
wm_pid=""

# Runs 4 and 5: a kill and a closed session while "Convert" writes a long
# log: the program ends by that signal, and no temporary stays beside the log.
# strace holds every fsync for two seconds, so that the signal comes while a
# temporary stands there, whatever the speed of the disk.
command -v strace >/dev/null || fail "strace is missing (scripts/install-deps installs it)"
{
  head -n 1 "$data/run 1.csv"
  for ((block = 0; block < 16 * 65536 / 1024; ++block)); do
    for ((r = 0; r < 1024; ++r)); do echo "12:00:00.250,0.98,850"; done
  done
  echo "12:00:01.000,1.0,900"
} >"$work/logs/long.csv"
has_temporary() { compgen -G "$work/logs/.quarn2dif-*" >/dev/null; }
for signal in TERM HUP; do
  (cd "$work" && exec strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=2s \
    "$work/bin/quarn2dif" "$work/logs/long.csv") >"$work/app.log" 2>&1 &
  app_pid=$!
  until_ok 30 found "Quarn Settings V0.71" || fail "no settings window: $(cat "$work/app.log")"
  window=$(window_of "Quarn Settings V0.71")
  until_ok 10 painted "$window"
  click_at "$window" 145 125  # "Convert", below two rows
  until_ok 60 has_temporary || fail "SIG$signal: no temporary appeared"
  # strace ends as its program ended, by the same signal.
  kill -s "$signal" "$(pgrep -P "$app_pid")"
  wait "$app_pid"
  code=$?
  app_pid=""
  [ $code -eq $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal: exit status $code: $(cat "$work/app.log")"
  ! has_temporary || fail "SIG$signal left a temporary: $(ls -A "$work/logs")"
  rm -f "$work/logs"/long*.dif
done

echo "end to end: all five runs as expected"
