#!/usr/bin/env bash
# Instructions per frame of a level driven without the run recorder, with it, and with it and the best
# run's ghost beside the car: bench_recording under callgrind, the inclusive counts of its three frame
# loops divided by their frames. Counts do not move with the machine's load.
# Usage: bench/recording_instructions.sh [SECONDS]   (default 20 s of game time, one round)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out/rec.cg" build/bench/bench_recording "$seconds" 1 >"$out/print.txt" 2>/dev/null
grep -E "recording of|poses|ghost was|NO GHOST" "$out/print.txt" | sed 's/^/  /'
frames=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 60 }')
count() {
    callgrind_annotate --inclusive=yes --threshold=100 "$out/rec.cg" 2>/dev/null |
        awk -v pat="$1" '$0 ~ pat && !done { gsub(",", "", $1); print $1; done = 1 }'
}
bare=$(count 'framesWithoutRecorder')
rec=$(count 'framesRecording')
ghost=$(count 'framesWithGhost')
awk -v b="$bare" -v r="$rec" -v g="$ghost" -v f="$frames" 'BEGIN {
    printf "instructions per frame: without the recorder %.0f, with it %.0f (+%.0f), with the ghost too %.0f (+%.0f)\n",
        b / f, r / f, (r - b) / f, g / f, (g - r) / f }'
