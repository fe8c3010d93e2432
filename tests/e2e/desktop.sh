# What the end-to-end scripts share: a scratch folder, a private X server and
# window manager, waiting, and finding and clicking windows as a user would.
# Sourced; open_scratch first.

e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

# Waits until a command succeeds, for at most $1 seconds.
until_ok() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

# Makes the scratch folder $work; on exit the program ($app_pid), whatever
# the script's before_close does, the window manager and the X server are
# stopped and the folder removed.
open_scratch() {
  work=$(mktemp -d "/tmp/quarn2dif-$1-XXXXXX")
  xvfb_pid="" wm_pid="" app_pid=""
  trap close_scratch EXIT
}
close_scratch() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  if declare -F before_close >/dev/null; then before_close; fi
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
  # Xvfb makes the system's X socket folder where none was. A normal boot
  # makes it root's; one of ours goes once no X server uses it.
  [ "$(id -u)" != 0 ] && [ -O /tmp/.X11-unix ] && rmdir /tmp/.X11-unix 2>/dev/null
  return 0
}

# Starts Xvfb on a free display and points DISPLAY at it; its pid in xvfb_pid.
# Without -noreset the server resets whenever its last client (each xdotool
# call) leaves, and drops a program that connects during the reset.
start_xvfb() {
  Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  until_ok 20 test -s "$work/display" || skip "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$work/display")"
}

window_of() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
found() { [ -n "$(window_of "$1")" ]; }
gone() { [ -z "$(window_of "$1")" ]; }
# What a window shows now, as a hash; whether it shows something else than $2.
shot() { import -window "$1" png:- 2>/dev/null | md5sum; }
changed() { [ "$(shot "$1")" != "$2" ]; }
# A window is mapped before it is painted: wait until it stops changing
# (two looks 0.2 s apart agree).
painted() {
  local a b
  a=$(import -window "$1" png:- 2>/dev/null | md5sum)
  sleep 0.2
  b=$(import -window "$1" png:- 2>/dev/null | md5sum)
  [ "$a" = "$b" ]
}
origin() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'; }
size() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
pointer_at() { [ "$(xdotool getmouselocation | sed -n 's/^x:\([0-9]*\) y:\([0-9]*\) .*/\1 \2/p')" = "$1 $2" ]; }
click_at() {  # window, x, y in the window's client area
  read -r ox oy <<<"$(origin "$1")"
  xdotool mousemove $((ox + $2)) $((oy + $3))
  # A click sent before the pointer arrived would land where it was.
  until_ok 5 pointer_at $((ox + $2)) $((oy + $3)) || fail "the pointer did not reach $2,$3 of window $1"
  xdotool click 1
}

# Focus for a window: through the window manager where there is one.
activate() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; }

# The program's settings window, once shown and painted, in $window.
settings_window() {
  until_ok 60 found '^Quarn Settings V0.71$' || fail "no settings window: $(cat "$work/app.log")"
  window=$(window_of '^Quarn Settings V0.71$')
  until_ok 10 painted "$window"
}

# A message box titled as $1 (a pattern), other than the settings window
# ($window, empty when none is shown): focused, and closed with Return.
dismiss_message() {
  others() { xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vx "${window:-none}" | head -n 1; }
  until_ok 60 bash -c "$(declare -f others); window='${window:-}'; [ -n \"\$(others '$1')\" ]" ||
    fail "no message box '$1': $(cat "$work/app.log")"
  local box
  box=$(others "$1")
  until_ok 10 painted "$box"
  activate "$box"
  xdotool key Return
}

# The window manager keeps its cache in a home of its own, not the user's.
start_wm() {
  mkdir -p "$work/wm-home"
  HOME="$work/wm-home" XDG_CACHE_HOME="$work/wm-home/.cache" XDG_CONFIG_HOME="$work/wm-home/.config" \
    XDG_DATA_HOME="$work/wm-home/.local/share" openbox --config-file /dev/null >"$work/wm.log" 2>&1 &
  wm_pid=$!
}

# Under Wine, in the prefix $1: the tools checked, then the scratch folder
# (named after $2), an X server and a window manager; on exit the prefix's
# processes end too.
open_wine_desktop() {
  export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
  command -v Xvfb >/dev/null || skip "no Xvfb, so no X server can be started"
  local tool
  for tool in wine xdotool xwininfo openbox import; do
    command -v $tool >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
  done
  before_close() { bash "$e2e_dir/../support/wine_cleanup.sh" "$WINEPREFIX"; }
  open_scratch "$2"
  start_xvfb
  start_wm
}

# The DIF files beside the logs given are those the batch converter ($batch)
# writes for them with the settings file $work/none.ini.
same_as_batch() {
  local folder file
  folder=$(dirname "$1")
  rm -rf "$work/batch" && mkdir "$work/batch"
  "$batch" --settings "$work/none.ini" --output-dir "$work/batch" "$@" >"$work/batch.log" 2>&1 ||
    fail "the batch converter failed: $(cat "$work/batch.log")"
  for file in "$work/batch"/*.dif; do
    cmp "$file" "$folder/$(basename "$file")" ||
      fail "$(basename "$file") differs from the batch converter's; beside the logs: $(ls "$folder")"
  done
}

# Waits for the program ($app_pid) to end, and fails unless it ended with 0.
finish() {
  until_ok 60 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "the program did not end"
  wait "$app_pid"
  local code=$?
  app_pid=""
  [ $code -eq 0 ] || fail "exit code $code: $(cat "$work/app.log")"
}
