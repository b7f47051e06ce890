#!/usr/bin/env bash
# Configures (once) and builds Sorvath into build/ with Ninja.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=${SORVATH_BUILD_DIR:-build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
# Qt's moc state goes stale when source files are added or removed under the globs: start it afresh then.
list=$(git ls-files -co --exclude-standard -- '*.h' '*.cpp' 2>/dev/null | sort | sha1sum | cut -d' ' -f1)
if [ "$(cat "$build/.source-list" 2>/dev/null)" != "$list" ]; then
  find "$build" -maxdepth 3 -type d -name '*_autogen' -prune -exec rm -rf {} +
  echo "$list" > "$build/.source-list"
fi
cmake --build "$build" -j "$(nproc)"
