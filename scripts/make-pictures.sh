#!/usr/bin/env bash
# Redraws assets/Splash.jpg and assets/LogOnBanner.png.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -fPIC scripts/make-pictures.cpp -o "$out/make-pictures" $(pkg-config --cflags --libs Qt6Gui) -ljpeg
"$out/make-pictures" assets
