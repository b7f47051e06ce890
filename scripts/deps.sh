#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test Sorvath (skips those already present) and
# generates the desktop locales the German, French, Russian, Arabic, Hindi, Turkish, Persian and American test
# runs keep (skips those already generated).
set -euo pipefail
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
mapfile -t packages < <(grep -v -e "^#" -e "^$" "$(dirname "$0")/packages.txt")
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
locales=(de_DE.UTF-8 fr_FR.UTF-8 ru_RU.UTF-8 ar_EG.UTF-8 hi_IN.UTF-8 tr_TR.UTF-8 fa_IR.UTF-8 en_US.UTF-8)
available=$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | sed 's/utf-8/utf8/')
wanted=()
for l in "${locales[@]}"; do
  lower=$(echo "$l" | tr '[:upper:]' '[:lower:]' | sed 's/utf-8/utf8/')
  grep -qx "$lower" <<<"$available" || wanted+=("$l")
done
if ((${#wanted[@]})); then
  for l in "${wanted[@]}"; do
    $sudo sed -i "s/^# *\($l UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$l UTF-8" /etc/locale.gen || echo "$l UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  done
  $sudo locale-gen
fi
