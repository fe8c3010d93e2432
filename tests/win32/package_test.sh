#!/usr/bin/env bash
# The Windows packages under Wine, in a fresh prefix: the portable zip keeps
# its settings beside the program; the installer, silent, puts both programs
# into Program Files with a shortcut, "Open with" for .csv files (not their
# default) and "Send to", and an uninstaller that Windows lists; the installed
# copy takes its settings from %APPDATA%; the uninstaller removes the programs
# and its registry entries and leaves the user's settings and other programs' entries.
#   package_test.sh ZIP SETUP DATA_DIR
set -u
zip=$1 setup=$2 data=$3
fail() { echo "FAILED: $*"; exit 1; }
for tool in wine wineserver winepath unzip; do
  command -v $tool >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done
[ -f "$zip" ] && [ -f "$setup" ] || fail "no packages: make windows-package builds them"
# Published beside them, the sums of exactly these two downloads.
sums="$(dirname "$zip")/SHA256SUMS"
[ "$(cut -d' ' -f3 "$sums" | sort | tr '\n' ' ')" = "$(basename "$setup") $(basename "$zip") " ] ||
  fail "SHA256SUMS names other files: $(cat "$sums")"
(cd "$(dirname "$zip")" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the downloads"

work=$(mktemp -d /tmp/quarn2dif-packages-XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
unset DISPLAY
trap 'bash "$(dirname "$0")/../support/wine_cleanup.sh" "$WINEPREFIX"; rm -rf "$work"' EXIT
mkdir -p "$work/logs"
cp "$data/run 1.csv" "$work/logs/run 1.csv"
log=$(winepath -w "$work/logs/run 1.csv" 2>/dev/null)
crlf_only() { ! tr -d '\r' <"$1" | cmp -s - "$1" && [ "$(grep -c $'[^\r]$' "$1")" -eq 0 ]; }
# Converts the log with a copy of the batch converter; the first channel's name in the export.
converted_name() {
  rm -f "$work/logs/run 1.dif"
  wine "$1" "$log" >"$work/batch.log" 2>&1 || fail "$1: exit $?: $(cat "$work/batch.log")"
  grep -a -A2 '^"Name:"' "$work/logs/run 1.dif" | tail -n 1 | tr -d '\r"'
}

# The portable zip: one folder, both programs, the texts in Windows' line ends.
unzip -q "$zip" -d "$work/portable" || fail "the zip cannot be unpacked"
listing=$(cd "$work/portable" && find . -type f | sort | tr '\n' ' ')
[ "$listing" = "./quarn2dif-0.71/LICENSE.txt ./quarn2dif-0.71/README.txt ./quarn2dif-0.71/quarn2dif-batch.exe ./quarn2dif-0.71/quarn2dif.exe " ] ||
  fail "the zip holds: $listing"
for text in README.txt LICENSE.txt; do
  crlf_only "$work/portable/quarn2dif-0.71/$text" || fail "$text has lines not ended by CR LF"
done
printf '\xEF\xBB\xBF[Channel1]\r\nName = Portable\r\n' >"$work/portable/quarn2dif-0.71/quarn2dif.ini"
[ "$(converted_name "$work/portable/quarn2dif-0.71/quarn2dif-batch.exe")" = Portable ] ||
  fail "the portable copy did not take the settings beside it"

# What the registry holds for .csv files, and our keys: the same after uninstalling as before installing.
classes='HKLM\Software\Classes'
registry() {
  local key
  for key in "$classes\.csv" "$classes\Applications\quarn2dif.exe" "$classes\quarn2dif.log"; do
    echo "== $key"
    wine reg query "$key" /s 2>/dev/null | tr -d '\r' | grep -v '^$'
  done
}
send_to() { find "$WINEPREFIX/drive_c/users" -ipath '*SendTo/quarn2dif.lnk' 2>/dev/null; }
wineboot -i >/dev/null 2>&1
wineserver -w
before=$(registry)

# The installer, silent.
wine "$setup" /S >"$work/setup.log" 2>&1 || fail "setup: exit $?: $(cat "$work/setup.log")"
wineserver -w
wine reg query "$classes\Applications\quarn2dif.exe\shell\open\command" /ve 2>/dev/null |
  grep -qF '"C:\Program Files\quarn2dif\quarn2dif.exe" "%1"' || fail "not in Open with: $(registry)"
wine reg query "$classes\.csv\OpenWithProgids" /v quarn2dif.log >/dev/null 2>&1 || fail "not offered for .csv: $(registry)"
wine reg query "$classes\.csv" /ve 2>/dev/null | grep -qi quarn2dif && fail "the default for .csv became quarn2dif"
[ -n "$(send_to)" ] || fail "no Send to entry"
installed="$WINEPREFIX/drive_c/Program Files/quarn2dif"
for file in quarn2dif.exe quarn2dif-batch.exe README.txt LICENSE.txt uninstall.exe; do
  [ -f "$installed/$file" ] || fail "not installed: $file"
done
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/quarn2dif.lnk"
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\quarn2dif'
wine reg query "$key" /v DisplayName 2>/dev/null | grep -q 'quarn2dif 0.71' || fail "the uninstaller is not registered"
wine reg query "$key" /v UninstallString 2>/dev/null | grep -q 'uninstall.exe' || fail "no UninstallString"
version=$(wine "C:\\Program Files\\quarn2dif\\quarn2dif-batch.exe" --version 2>&1 | head -n 1 | tr -d '\r')
[ "$version" = "quarn2dif-batch 0.71" ] || fail "the installed converter says: $version"

# The installed copy keeps its settings in %APPDATA%: without them it would
# look beside itself, find nothing and export the header's name.
appdata=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')" 2>/dev/null)
[ -d "$appdata" ] || fail "no %APPDATA% folder: $appdata"
mkdir -p "$appdata/quarn2dif"
printf '\xEF\xBB\xBF[Channel1]\r\nName = Installed\r\n' >"$appdata/quarn2dif/quarn2dif.ini"
[ "$(converted_name "C:\\Program Files\\quarn2dif\\quarn2dif-batch.exe")" = Installed ] ||
  fail "the installed copy did not take its settings from %APPDATA%"

# Runs the uninstaller of folder as a script that waits for it would, with
# the command Windows lists for a silent uninstall.
waited_uninstall() {
  local folder
  folder=$(winepath -u "$1" 2>/dev/null)
  [ -f "$folder/uninstall.exe" ] || fail "no uninstall.exe in $1: $(ls -A "$folder" 2>&1)"
  printf 'start /wait "" "%s\\uninstall.exe" /S _?=%s\r\n' "$1" "$1" >"$work/uninstall.bat"
  wine cmd /c "$(winepath -w "$work/uninstall.bat")" >"$work/uninstall.log" 2>&1 ||
    fail "uninstall of $1: exit $?: $(cat "$work/uninstall.log")"
}

# The uninstaller, silent, as Windows' own entry starts it: whoever started it
# waits for it; the programs, the shortcut and the entry go; the settings stay.
quiet=$(wine reg query "$key" /v QuietUninstallString 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p')
[ "$quiet" = '"C:\Program Files\quarn2dif\uninstall.exe" /S _?=C:\Program Files\quarn2dif' ] ||
  fail "QuietUninstallString: $quiet"
waited_uninstall 'C:\Program Files\quarn2dif'
# Wine will not let a running program move or delete itself: there the
# uninstaller and its folder are removed at the next start of the system.
left=$(ls -A "$installed" 2>/dev/null)
[ -z "$left" ] || [ "$left" = uninstall.exe ] || fail "left in Program Files when the uninstaller returned: $left"
if [ -n "$left" ]; then
  wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations 2>/dev/null |
    grep -qi 'quarn2dif\\uninstall.exe' || fail "uninstall.exe stayed, and nothing removes it"
  wineboot -r >/dev/null 2>&1
  wineserver -w
  [ ! -e "$installed" ] || fail "left in Program Files after a restart: $(ls -A "$installed")"
fi
[ ! -e "$shortcut" ] || fail "the shortcut stayed"
[ -z "$(send_to)" ] || fail "the Send to entry stayed"
[ "$(registry)" = "$before" ] || fail "the registry differs from before the install: $(registry)"
! wine reg query "$key" >/dev/null 2>&1 || fail "the uninstall entry stayed"
[ -f "$appdata/quarn2dif/quarn2dif.ini" ] || fail "uninstalling removed the user's settings"

# Installed into a folder of the user's choice: still an installed copy, with
# its settings in %APPDATA%; uninstalling leaves that folder only when it holds
# something of the user's.
# A spreadsheet that opens .csv files stays their default, and keeps its entry.
wine reg add "$classes\.csv" /ve /d Spreadsheet.csv /f >/dev/null 2>&1
wine reg add "$classes\.csv\OpenWithProgids" /v Spreadsheet.csv /d "" /f >/dev/null 2>&1
before=$(registry)
wine "$setup" /S '/D=C:\Apps\quarn2dif' >"$work/setup.log" 2>&1 || fail "setup /D: exit $?: $(cat "$work/setup.log")"
wineserver -w
wine reg query "$classes\.csv" /ve 2>/dev/null | grep -q Spreadsheet.csv || fail "the spreadsheet lost .csv: $(registry)"
apps="$WINEPREFIX/drive_c/Apps/quarn2dif"
[ -f "$apps/quarn2dif-batch.exe" ] || fail "not installed into C:\Apps\quarn2dif"
[ "$(converted_name 'C:\Apps\quarn2dif\quarn2dif-batch.exe')" = Installed ] ||
  fail "the copy installed into C:\Apps took no settings from %APPDATA%"
[ ! -e "$apps/quarn2dif.ini" ] || fail "the copy installed into C:\Apps keeps its settings beside itself"
echo "a note of the user's" >"$apps/notes.txt"
waited_uninstall 'C:\Apps\quarn2dif'
wineboot -r >/dev/null 2>&1
wineserver -w
[ "$(ls -A "$apps")" = notes.txt ] || fail "after uninstalling from C:\Apps: $(ls -A "$apps")"
[ "$(registry)" = "$before" ] || fail "the spreadsheet's entries changed: $(registry)"

echo "packages: the zip is portable, the installer installs and uninstalls silently"
