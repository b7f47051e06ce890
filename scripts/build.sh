#!/usr/bin/env bash
# Configures (once) and builds Sorvath into build/ with Ninja.
# SORVATH_BUILD_TYPE picks the build type of a first configure (RelWithDebInfo; CI uses "CI").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=${SORVATH_BUILD_DIR:-build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${SORVATH_BUILD_TYPE:-RelWithDebInfo}" "$@"
fi
# Qt's moc state of a target goes stale when files are added to or removed from its folder: start that
# target's state afresh then, and leave the others alone.
mkdir -p "$build/.source-lists"
for folder in platform broker core ui columns treelist app tests/*/; do
  folder=${folder%/}
  [ -d "$folder" ] || continue
  list=$(git ls-files -co --exclude-standard -- "$folder/*.h" "$folder/*.cpp" 2>/dev/null | LC_ALL=C sort | sha1sum | cut -d' ' -f1)
  stamp="$build/.source-lists/${folder//\//_}"
  [ "$(cat "$stamp" 2>/dev/null)" = "$list" ] && continue
  case "$folder" in
    tests/support) stale=("$build/tests/sorvath_testsupport_autogen") ;;
    tests/*) stale=("$build/tests/tests_${folder#tests/}_autogen") ;;
    *) stale=("$build/$folder"/*_autogen) ;;
  esac
  rm -rf "${stale[@]}"
  echo "$list" > "$stamp"
done
# SORVATH_BUILD_JOBS caps the parallel compiles (all processors by default).
cmake --build "$build" -j "${SORVATH_BUILD_JOBS:-$(nproc)}"
