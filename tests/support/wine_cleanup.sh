#!/usr/bin/env bash
# Ends the Wine processes of a prefix and removes the folder Wine's server
# keeps for it in /tmp, so that the Windows tests leave nothing behind.
#   wine_cleanup.sh PREFIX
prefix=$1
[ -d "$prefix" ] || exit 0
WINEPREFIX=$prefix wineserver -k 2>/dev/null
WINEPREFIX=$prefix wineserver -w 2>/dev/null
server=$(printf 'server-%x-%x' $(stat -c '%d %i' "$prefix"))
for dir in /tmp/wine-*/"$server" /tmp/.wine-"$(id -u)"/"$server"; do
  [ -d "$dir" ] || continue
  rm -rf "$dir"
  rmdir "$(dirname "$dir")" 2>/dev/null
done
exit 0
