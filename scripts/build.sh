#!/usr/bin/env bash
# Configures and builds into build/ (or build-sanitize/ with --sanitize). --game builds only what playing
# needs (the game and its synthesised sounds), not the tests, tools and benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build; opts=(); targets=()
case "${1:-}" in
  --sanitize) dir=build-sanitize; opts=(-DCRATERRUN_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  --game) targets=(--target craterrun) ;;
esac
cmake -S . -B "$dir" "${opts[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
