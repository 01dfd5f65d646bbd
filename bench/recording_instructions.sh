#!/usr/bin/env bash
# Instructions per frame of a level driven without the run recorder, with it, and with it and the best
# run's ghost beside the car: bench_recording under callgrind, the inclusive counts of its three frame
# loops divided by their frames; then the same with every frame drawn off-screen at 1280 x 720, where the
# ghost's pictures are drawn too. Counts do not move with the machine's load.
# Usage: bench/recording_instructions.sh [SECONDS]   (default 20 s of game time, one round)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
frames=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 60 }')
count() {  # file function-pattern -> inclusive instructions
    callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null |
        awk -v pat="$2" '$0 ~ pat && !done { gsub(",", "", $1); print $1; done = 1 }'
}
for pass in headless render; do
    extra=""
    [ "$pass" = render ] && extra=render
    valgrind --tool=callgrind --callgrind-out-file="$out/$pass.cg" build/bench/bench_recording "$seconds" 1 $extra \
        >"$out/$pass.txt" 2>/dev/null
    grep -E "recording of|poses|ghost was|NO GHOST" "$out/$pass.txt" | sed "s/^/  $pass: /"
    bare=$(count "$out/$pass.cg" 'framesWithoutRecorder')
    rec=$(count "$out/$pass.cg" 'framesRecording')
    ghost=$(count "$out/$pass.cg" 'framesWithGhost')
    awk -v p="$pass" -v b="$bare" -v r="$rec" -v g="$ghost" -v f="$frames" 'BEGIN {
        printf "%s instructions per frame: without the recorder %.0f, with it %.0f (+%.0f), with the ghost too %.0f (+%.0f)\n",
            p, b / f, r / f, (r - b) / f, g / f, (g - r) / f }'
done
