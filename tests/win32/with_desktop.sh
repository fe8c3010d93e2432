#!/usr/bin/env bash
# Runs a command on a private X server with a window manager: Wine shows its
# windows there (and, framed, closes them at once rather than after a wait).
#   with_desktop.sh COMMAND...
set -u
source "$(dirname "$0")/../e2e/desktop.sh"
command -v Xvfb >/dev/null || skip "no Xvfb, so no X server can be started"
command -v openbox >/dev/null || fail "openbox is missing (scripts/install-deps installs it)"
open_scratch desktop
start_xvfb
start_wm
"$@"
