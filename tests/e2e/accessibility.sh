#!/usr/bin/env bash
# The window as a screen reader reads it on Linux: through AT-SPI under a
# real X server, every control named with its row and channel, before and
# after a name is typed; F4 in a field opens the row's colour picker; a range
# that becomes no number is told as a notification; F5 opens the preview, a
# list of the channels with their summaries.
#   accessibility.sh PROGRAM DATA_DIR
set -u
program=$1 data=$2

source "$(dirname "$0")/desktop.sh"
command -v Xvfb >/dev/null || skip "no Xvfb, so no X server can be started"
for tool in xdotool xwininfo dbus-run-session; do
  command -v $tool >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done
launcher=/usr/libexec/at-spi-bus-launcher
[ -x $launcher ] || fail "at-spi2-core is missing (scripts/install-deps installs it)"
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || fail "python3-pyatspi is missing (scripts/install-deps installs it)"

open_scratch a11y
start_xvfb
mkdir -p "$work/bin" "$work/logs" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program" "$work/bin/quarn2dif"
cp "$data/run 1.csv" "$work/logs/run 1.csv"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME XDG_CURRENT_DESKTOP DESKTOP_SESSION GTK_MODULES

# Everything inside one private session bus, which ends with it.
export -f until_ok found gone window_of painted click_at pointer_at origin settings_window fail
export work
dbus-run-session -- bash -c '
  '"$launcher"' --launch-immediately >"$work/atspi.log" 2>&1 &
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$work/bin/quarn2dif" "$work/logs/run 1.csv" >"$work/app.log" 2>&1 &
  app=$!
  tree() { /usr/bin/python3 "'"$e2e_dir"'/read_tree.py" quarn2dif 30 >"$work/$1" 2>&1 || fail "$1: $(cat "$work/$1")"; }
  has() { grep -qF -- "$2" "$work/$1" || fail "$1 lacks \"$2\":
$(cat "$work/$1")"; }
  /usr/bin/python3 "'"$e2e_dir"'/hear_notifications.py" 120 >"$work/heard" 2>&1 &
  listener=$!
  until_ok 20 grep -q "^listening" "$work/heard" || fail "no AT-SPI listener: $(cat "$work/heard")"
  settings_window
  tree before
  for line in "frame	Quarn Settings V0.71" "check box	Row 1, Lambda: enabled" "text	Row 1, Lambda: name" \
              "text	Row 2, Engine speed: maximum" "push button	Row 1, Lambda: colour, magenta (219, 0, 220)" \
              "progress bar	Export progress" "label	Log file: run 1.csv" "push button	Convert"; do
    has before "$line"
  done
  has before "F4 or Ctrl+Space changes it"
  click_at "$window" 145 50  # row 1 name field
  xdotool key ctrl+a
  xdotool type --delay 20 "AFR front"
  until_ok 10 bash -c "/usr/bin/python3 \"'"$e2e_dir"'/read_tree.py\" quarn2dif 5 2>/dev/null | grep -qF \"Row 1, AFR front: enabled\"" ||
    fail "the names did not follow the typed name"
  tree after
  has after "push button	Row 1, AFR front: colour, magenta (219, 0, 220)"
  has after "text	Row 2, Engine speed: name"
  xdotool key F4
  until_ok 20 found "Colour of row 1, AFR front" || fail "F4 opened no colour picker named for its row"
  picker=$(window_of "Colour of row 1, AFR front")
  xdotool windowfocus --sync "$picker" key Escape
  until_ok 10 gone "Colour of row 1, AFR front" || fail "Escape left the colour picker open"
  # What changes away from the focus is shown as a notification, which Orca speaks.
  click_at "$window" 375 50  # row 1 Min field
  xdotool key ctrl+a
  xdotool type --delay 20 "0,6"
  warned="notification	Row 1, AFR front: minimum: Not a number."
  until_ok 10 grep -qF "$warned" "$work/heard" || fail "no notification of the range: $(cat "$work/heard")"
  # F5 opens the preview, a list of the channels, each read with its summary.
  xdotool key F5
  until_ok 20 found "Preview: run 1.csv" || fail "F5 opened no preview"
  until_ok 10 bash -c "/usr/bin/python3 \"'"$e2e_dir"'/read_tree.py\" quarn2dif 30 2>/dev/null | grep -qF \"list item	\"" ||
    fail "the preview has no list items"
  tree preview
  has preview "list	"
  has preview "list item	AFR front, drawn to the log'"'"'s own range: Min is no number; in this log: "
  has preview "colour magenta (219, 0, 220)"
  has preview "list item	Engine speed"
  kill $app $listener
  wait $app 2>/dev/null
  exit 0
' || exit 1
echo "accessibility: every control named by row and channel, before and after an edit; F4 opens the picker;" \
  "a range that is no number is told; the preview lists each channel's summary"
