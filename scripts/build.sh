#!/usr/bin/env bash
# Configures (once) and builds Sorvath into build/ with Ninja.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=${SORVATH_BUILD_DIR:-build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$build" -j "$(nproc)"
