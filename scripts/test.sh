#!/usr/bin/env bash
# Installs what is needed, builds Sorvath and runs every test: each test program once in shuffled order (no
# test may lean on another's state or order), then through ctest with a process per test.
# The tests that need a real window system (tests_xcb) run on a virtual X server of their own
# (scripts/with-xserver.sh), never headless. The value and typing tables also run on other desktops' locales
# (German, French, Russian, Arabic, Hindi, Turkish, Persian, American).
# The shuffle seed is fixed (SORVATH_SHUFFLE_SEED, 1 by default) so that a run can be repeated; set another
# seed to try other orders.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
build=${SORVATH_BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
pids=()
for folder in tests/*/; do
  name=tests_$(basename "$folder")
  program=$build/tests/$name
  [ -f "$program" ] && [ -x "$program" ] || continue
  [ "$name" = tests_xcb ] && continue
  (cd "$logs" && LC_ALL=C.UTF-8 TZ=UTC "$OLDPWD/$program" --gtest_shuffle --gtest_random_seed="${SORVATH_SHUFFLE_SEED:-1}" --gtest_brief=1 >"$name.log" 2>&1 \
     || echo "$name" >>failed) &
  pids+=($!)
done
# The keyring tests, in a private D-Bus session with a keyring of their own.
if [ -x "$build/tests/tests_app" ]; then
  (cd "$logs" && LC_ALL=C.UTF-8 TZ=UTC "$OLDPWD/scripts/with-keyring.sh" "$OLDPWD/$build/tests/tests_app" \
     --gtest_filter='Keyring*' --gtest_shuffle --gtest_brief=1 >tests_app_keyring.log 2>&1 \
     || echo tests_app_keyring >>failed) &
  pids+=($!)
fi
if [ -x "$build/tests/tests_xcb" ]; then
  (cd "$logs" && LC_ALL=C.UTF-8 TZ=UTC "$OLDPWD/scripts/with-xserver.sh" "$OLDPWD/$build/tests/tests_xcb" \
     --gtest_shuffle --gtest_random_seed="${SORVATH_SHUFFLE_SEED:-1}" --gtest_brief=1 >tests_xcb.log 2>&1 \
     || echo tests_xcb >>failed) &
  pids+=($!)
fi
# The value and typing tables once more on a German, French, Russian, Arabic, Hindi, Turkish, Persian and
# American desktop: the
# process keeps that locale for the C library and Qt (scripts/deps.sh generates them).
for desktop in de_DE fr_FR ru_RU ar_EG hi_IN tr_TR fa_IR en_US; do
  for name in tests_platform tests_treelist tests_columns; do
    [ -x "$build/tests/$name" ] || continue
    filter='ValueTable*:TypingTable*:GridValueTable*:InspectorValues*'
    [ "$name" = tests_platform ] && filter='FormatSettings.*:NumberTextScan.*'
    (cd "$logs" && SORVATH_TEST_DESKTOP_LOCALE=$desktop.UTF-8 TZ=UTC "$OLDPWD/$build/tests/$name" \
       --gtest_filter="$filter" --gtest_brief=1 >"${name}_$desktop.log" 2>&1 || echo "${name}_$desktop" >>failed) &
    pids+=($!)
  done
done
wait "${pids[@]}"
if [ -f "$logs/failed" ]; then
  while read -r name; do
    echo "Shuffled run of $name failed:"
    grep -E '^\[  FAILED  \]|Failure' "$logs/$name.log" | head -20 || true
  done <"$logs/failed"
  exit 1
fi
echo "Shuffled runs of every test program passed."
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)"
