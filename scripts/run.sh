#!/usr/bin/env bash
# Installs what is needed, builds Sorvath and starts it against the embedded demo store.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
build=${SORVATH_BUILD_DIR:-build}
if [ -x "$build/broker/sorvath-store" ]; then
  "$build/broker/sorvath-store" init demo --demo --generate-password --if-missing
  # A first start finds the profile "Demo" on the demo store: the user only types the printed password.
  "$build/broker/sorvath-store" add-profile demo Demo --if-none
fi
exec "$build/app/sorvath"
