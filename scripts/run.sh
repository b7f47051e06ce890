#!/usr/bin/env bash
# Installs what is needed, builds Sorvath and starts it against the embedded demo store.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
build=${SORVATH_BUILD_DIR:-build}
if [ -x "$build/broker/sorvath-store" ]; then
  "$build/broker/sorvath-store" init demo --demo --generate-password --if-missing
fi
exec "$build/app/sorvath"
