#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test Sorvath (skips those already present).
set -euo pipefail
mapfile -t packages < <(grep -v -e "^#" -e "^$" "$(dirname "$0")/packages.txt")
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
