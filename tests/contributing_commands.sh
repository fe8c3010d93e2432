#!/usr/bin/env bash
# The commands of CONTRIBUTING.md that act on a built tree, run as written
# from a copy of the project's root whose build/ is this build: each must do
# what the guide says. A new such command needs a check here.
#   contributing_commands.sh SOURCE_DIR BUILD_DIR
set -u
source=$1 build=$2
fail() { echo "FAILED: $*"; exit 1; }

work=$(mktemp -d /tmp/quarn2dif-guide-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tests/data"
ln -s "$build" "$work/build"
cp "$source/tests/data/run 1.csv" "$source/tests/data/first_run.ini" "$work/tests/data/"

checked=0
while IFS= read -r command; do
  case "$command" in
    "build/tests/"*)
      out=$(cd "$work" && bash -c "$command" 2>&1) || fail "$command: $out"
      grep -qE '^\[  PASSED  \] [1-9][0-9]* tests?\.' <<<"$out" || fail "$command ran no test: $out"
      ;;
    "cd build && ctest "*)
      # Listed, not run: this test runs inside that ctest already.
      out=$(cd "$work" && bash -c "$command -N" 2>&1) || fail "$command: $out"
      grep -qE '^Total Tests: [1-9]' <<<"$out" || fail "$command selects no test: $out"
      ;;
    "build/quarn2dif-batch "*)
      out=$(cd "$work" && bash -c "$command" 2>&1) || fail "$command: $out"
      cmp -s "$work/tests/data/run 1.dif" "$source/tests/data/run 1.dif" ||
        fail "$command does not write the golden file's bytes"
      ;;
    *) fail "CONTRIBUTING.md has a command no check here knows: $command" ;;
  esac
  checked=$((checked + 1))
done < <(sed -n 's/^    \(build\/.*\|cd build .*\)$/\1/p' "$source/CONTRIBUTING.md" | sed 's/ *# .*$//')
[ "$checked" -ge 3 ] || fail "only $checked commands found in CONTRIBUTING.md"
echo "contributing_commands: $checked commands of CONTRIBUTING.md do what it says"
