#!/usr/bin/env bash
# Draws the README's pictures of the four pages (docs/pictures/page-*.png) over a fresh demo store,
# on a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
mkdir -p docs/pictures
xvfb-run -a -s "-screen 0 1280x800x24" build/tools/pagepictures/sorvath-page-pictures docs/pictures
ls docs/pictures/page-*.png
