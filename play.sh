#!/usr/bin/env bash
# Installs what is missing, builds the game (only what playing needs), and plays it. Extra arguments go to
# the game.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh --game
exec build/craterrun "$@"
