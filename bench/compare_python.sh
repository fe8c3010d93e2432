#!/usr/bin/env bash
# quarn2dif-batch against a straightforward Python converter of the same
# files, as whole processes, in turns, every channel exported:
#   compare_python.sh BUILD_DIR [ROWS]
# Checks that both write the same bytes, then prints the best time of each
# and how many times faster quarn2dif-batch is.
set -eu
build=$1 rows=${2:-1000000}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/quarn2dif-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/ours" "$work/python"
"$build/bench/make_log" "$work/bench.csv" "$rows"
printf '[Channel9]\r\nEnabled = 1\r\n' >"$work/all.ini"  # the defaults leave the ninth out

seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N); echo "$e - $s" | bc -l; }
best() { sort -n | head -n 1; }
ours=() python=()
for round in 1 2 3; do
  rm -f "$work"/ours/* "$work"/python/*
  ours+=("$(seconds "$build/quarn2dif-batch" --settings "$work/all.ini" --output-dir "$work/ours" "$work/bench.csv")")
  python+=("$(seconds python3 "$here/dif_convert.py" "$work/bench.csv" "$work/python")")
done
diff -r "$work/ours" "$work/python" >/dev/null || { echo "the two converters wrote different files"; exit 1; }
o=$(printf '%s\n' "${ours[@]}" | best)
p=$(printf '%s\n' "${python[@]}" | best)
printf 'quarn2dif-batch: %.3f s; Python: %.3f s; quarn2dif-batch is %.1f times faster (target >= 15)\n' \
  "$o" "$p" "$(echo "$p / $o" | bc -l)"
