#!/bin/bash
# Includes run one way: each folder includes only itself and the folders below
# it; a front end includes the core, never another front end. One grep per
# folder, each line matched in the shell.
set -u
root=${1:?the source folder}
declare -A allowed=(
  [system]="system"
  [convert]="system convert"
  [settings]="system convert settings"
  [app]="system convert settings app"
  [qt]="system convert settings app qt"
  [win32]="system convert settings app win32"
  [batch]="system convert settings app batch"
)
status=0
for folder in "${!allowed[@]}"; do
  [ -d "$root/$folder" ] || continue
  while IFS=: read -r file line text; do
    [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^/\"]*)/ ]] || continue
    target=${BASH_REMATCH[1]}
    if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
      echo "${file#"$root"/}:$line: $folder/ includes $target/" >&2
      status=1
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' --include='*.rc' '^[[:space:]]*#[[:space:]]*include' "$root/$folder")
done
exit $status
