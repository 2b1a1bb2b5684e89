#!/usr/bin/env bash
# Sets up a Debian machine (installs what is missing), builds the release preset and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
ctest --preset release
