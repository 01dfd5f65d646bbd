#!/usr/bin/env bash
# Instruction counts that do not wobble with the machine's load: the no-render pass of bench_level under
# callgrind, the whole frame (cr::Runtime::frame) beside the physics layer (cr::WorldImpl::step) and the
# engine's own step (b2World::Step), inclusive, and their ratios; the same 10 s on the level made 8 times as
# long (bench_level --long 8), against the original; then our physics layer against raw Box2D from
# bench_physics, each side in a process of its own.
# Usage: bench/instructions.sh [SCENE...]   (default: level_1_1 level_3_3; 10 s of game time each)
set -euo pipefail
cd "$(dirname "$0")/.."
bench=build/bench
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
inclusive() {  # file function-pattern -> inclusive instructions
    callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null |
        awk -v pat="$2" '$0 ~ pat && !done { gsub(",", "", $1); print $1; done = 1 }'
}
for scene in "${@:-level_1_1 level_3_3}"; do
    for s in $scene; do
        valgrind --tool=callgrind --callgrind-out-file="$out/$s.cg" "$bench/bench_level" --scene "$s" --seconds 10 \
            --runs 1 --long 1 --no-render >/dev/null 2>&1
        frame=$(inclusive "$out/$s.cg" 'cr::Runtime::frame\(')
        layer=$(inclusive "$out/$s.cg" 'WorldImpl::step\(')
        step=$(inclusive "$out/$s.cg" 'b2World::Step\(')
        awk -v s="$s" -v f="$frame" -v l="$layer" -v b="$step" 'BEGIN {
            printf "%-10s instructions: whole frame %d, physics layer %d, b2World::Step %d\n", s, f, l, b
            printf "%-10s whole frame / b2World::Step %.3f   physics layer / b2World::Step %.3f\n", s, f / b, l / b }'
        # The same stretch of a level 8 times as long with 8 times the actors (only its pass is counted).
        valgrind --tool=callgrind --callgrind-out-file="$out/$s.long.cg" "$bench/bench_level" --scene "$s" --seconds 10 \
            --runs 1 --long 8 --only-long >/dev/null 2>&1
        longFrame=$(inclusive "$out/$s.long.cg" 'cr::Runtime::frame\(')
        longStep=$(inclusive "$out/$s.long.cg" 'b2World::Step\(')
        awk -v s="$s" -v f="$frame" -v b="$step" -v lf="$longFrame" -v lb="$longStep" 'BEGIN {
            printf "%-10s 8x as long: whole frame %d (%+.1f%%), b2World::Step %d (%+.1f%%)\n", s, lf, 100 * (lf / f - 1), lb, 100 * (lb / b - 1) }'
    done
done
valgrind --tool=callgrind --callgrind-out-file="$out/ours.cg" --toggle-collect='*stepOurs*' "$bench/bench_physics" \
    --only ours --runs 1 --steps 1500 >/dev/null 2>&1
valgrind --tool=callgrind --callgrind-out-file="$out/raw.cg" --toggle-collect='*stepRaw*' "$bench/bench_physics" \
    --only raw --runs 1 --steps 1500 >/dev/null 2>&1
ours=$(callgrind_annotate "$out/ours.cg" 2>/dev/null | awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }')
raw=$(callgrind_annotate "$out/raw.cg" 2>/dev/null | awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }')
awk -v o="$ours" -v r="$raw" 'BEGIN { printf "bench_physics instructions: our layer %d, raw Box2D %d, ratio %.3f\n", o, r, o / r }'
