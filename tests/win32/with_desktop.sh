#!/usr/bin/env bash
# Runs a command on a private X server with a window manager: Wine shows its
# windows there (and, framed, closes them at once rather than after a wait).
#   with_desktop.sh COMMAND...
set -u
source "$(dirname "$0")/../e2e/desktop.sh"
command -v Xvfb >/dev/null || skip "no Xvfb, so no X server can be started"
command -v openbox >/dev/null || fail "openbox is missing (scripts/install-deps installs it)"
work=$(mktemp -d /tmp/quarn2dif-desktop-XXXXXX)
xvfb_pid="" wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb
openbox --config-file /dev/null >"$work/wm.log" 2>&1 &
wm_pid=$!
"$@"
