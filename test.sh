#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. --sanitize runs them under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh "${1:-}"
dir=build; [ "${1:-}" = "--sanitize" ] && dir=build-sanitize
cd "$dir"
ctest --output-on-failure -j"$(nproc)"
