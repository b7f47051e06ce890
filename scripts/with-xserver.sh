#!/usr/bin/env bash
# Runs a command on a virtual X server of its own (Xvfb on a free display, 1600 x 1000) with a small window
# manager (openbox), on Qt's X11 platform, so that menus, popups, grabs, focus and drags go through a real
# window system. Works without any display of the caller (CI as root).
# Usage: scripts/with-xserver.sh COMMAND [ARGS...]
set -euo pipefail
scratch=$(mktemp -d)
server=
manager=
cleanup() {
  [ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
# Xvfb picks a free display and writes its number once it accepts connections.
mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
server=$!
read -r -t 30 number <"$scratch/display" || { cat "$scratch/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"
if command -v openbox >/dev/null; then
  # openbox runs its start-up command once it manages the screen.
  HOME=$scratch XDG_CONFIG_HOME=$scratch openbox --sm-disable --startup "touch $scratch/wm-ready" \
    >"$scratch/wm.log" 2>&1 &
  manager=$!
  for _ in $(seq 100); do
    [ -e "$scratch/wm-ready" ] && break
    sleep 0.1
  done
  [ -e "$scratch/wm-ready" ] || { cat "$scratch/wm.log" >&2; echo "the window manager did not start" >&2; exit 1; }
fi
export QT_QPA_PLATFORM=xcb
"$@"
