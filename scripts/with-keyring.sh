#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with its own unlocked desktop keyring (Secret Service),
# in a scratch home folder, so that the keyring tests never touch the user's keyring.
# Usage: scripts/with-keyring.sh COMMAND [ARGS...]
set -euo pipefail
if [ -z "${SORVATH_IN_KEYRING_SESSION:-}" ]; then
  export SORVATH_IN_KEYRING_SESSION=1
  exec dbus-run-session -- "$0" "$@" 2> >(grep -v "Failed to set fd limit" >&2)
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# A fixed throw-away unlock password of this scratch keyring only.
printf 'sorvath-test\n' | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1
export SORVATH_KEYRING_TESTS=1
"$@"
