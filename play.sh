#!/usr/bin/env bash
# Sets up a Debian machine (installs what is missing), builds the release game and starts it.
# Any arguments go to the game, for example: ./play.sh --stage 1
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec ./build/release/quibblo "$@"
