#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test Sorvath (skips those already present).
set -euo pipefail
packages=(g++ clang cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlite3-dev zlib1g-dev libjpeg-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev tar)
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
