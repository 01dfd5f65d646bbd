#!/usr/bin/env bash
# Soak: a few hundred headless attempts over every level with random pedal, tilt and turbo input, in the
# ASan + UBSan build. Fails on any sanitizer report, a position that is not finite, or memory that keeps growing.
#   scripts/soak.sh [--attempts N] [--frames N] [--seed N]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-sanitize -DCRATERRUN_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-sanitize --target soak craterrun_sounds -j"${CRATERRUN_BUILD_JOBS:-$(nproc)}" >/dev/null
log=build-sanitize/soak.log
# A small quarantine keeps the resident size a fair measure of growth.
status=0
ASAN_OPTIONS="quarantine_size_mb=16:detect_leaks=1:abort_on_error=0" UBSAN_OPTIONS="print_stacktrace=1" \
  build-sanitize/soak "$@" >"$log" 2>&1 || status=$?
if grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:" "$log"; then
  echo "soak: sanitizer report (see $log):"; grep -m5 -E "ERROR: (Address|Leak)Sanitizer|runtime error:" "$log"; exit 1
fi
tail -n 5 "$log"
exit $status
