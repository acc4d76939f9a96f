#!/usr/bin/env bash
# Instruction counts of one physics step through our layer and straight on Box2D, from
# callgrind (repeatable where wall-clock times are not). Usage: callgrind.sh BENCH_BINARY [STEPS]
set -euo pipefail
bench=${1:?usage: callgrind.sh path/to/bench_physics [steps]}
steps=${2:-500}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out/cg.out" "$bench" --steps="$steps" >/dev/null 2>"$out/valgrind.log"
callgrind_annotate --inclusive=yes --threshold=100 "$out/cg.out" >"$out/annotate.txt"
ours=$(grep -m1 'StepsOurs' "$out/annotate.txt" | awk '{gsub(",", "", $1); print $1}')
raw=$(grep -m1 'StepsRawBox2D' "$out/annotate.txt" | awk '{gsub(",", "", $1); print $1}')
awk -v o="$ours" -v r="$raw" -v n="$steps" 'BEGIN {
    printf "instructions per step: ours %.0f, raw Box2D %.0f, ratio %.3f\n", o / n, r / n, o / r }'
