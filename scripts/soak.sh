#!/usr/bin/env bash
# The sanitizer run: builds, with AddressSanitizer and UBSan (clang), only the random-input program, the
# fuzz targets and the benchmarks into build-asan/; runs each fuzz target over its seed corpus and then for
# a few seconds, and the random-input run over every page for every seed. Fails on a crash, a sanitizer
# report (leaks of the system font library excepted: tests/lsan.supp) or a store that fails its integrity
# check. The complex-WBS page runs once more on a virtual X server (scripts/with-xserver.sh), where menus,
# popups and grabs go through a real window system.
#   SORVATH_SOAK_EVENTS  events per page (5000)       SORVATH_SOAK_SEEDS  seeds, blank-separated ("1")
#   SORVATH_FUZZ_SECONDS fuzzing time per target (10)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=${SORVATH_ASAN_BUILD_DIR:-build-asan}
if [ ! -f "$build/build.ninja" ]; then
  # clang warns of more than gcc; its warnings do not fail this build.
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=CI -DSORVATH_SANITIZE=ON \
    -DSORVATH_BENCHMARKS=ON -DSORVATH_WERROR=OFF
fi
# CI builds the benchmarks here only (its CI build leaves them out): they link the same libraries as the
# random-input program, so they cost their own sources alone.
grep -q '^SORVATH_BENCHMARKS:BOOL=ON$' "$build/CMakeCache.txt" || cmake -S . -B "$build" -DSORVATH_BENCHMARKS=ON
start=$(date +%s)
cmake --build "$build" -j "$(nproc)" --target sorvath-soak fuzz_qvl fuzz_treefilter fuzz_tar fuzz_formula benchmarks
echo "Sanitizer build took $(( $(date +%s) - start )) s."

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 TZ=UTC
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Each fuzz target: its seeds once, then new inputs for a while (kept in a scratch folder).
for pair in "fuzz_qvl tests/treelist/fuzz/corpus" "fuzz_treefilter tests/treelist/fuzz/filter-corpus" \
            "fuzz_tar tests/core/fuzz/corpus" "fuzz_formula tests/platform/fuzz/corpus"; do
  read -r target corpus <<<"$pair"
  program=$(find "$build/tests" -name "$target" -type f -perm -u+x | head -1)
  mkdir -p "$scratch/$target"
  "$program" -runs=0 -artifact_prefix="$scratch/$target-" "$scratch/$target" "$corpus" >"$scratch/$target.log" 2>&1 \
    || { tail -40 "$scratch/$target.log"; echo "$target failed on its seeds"; exit 1; }
  "$program" -max_total_time="${SORVATH_FUZZ_SECONDS:-10}" -timeout=20 -artifact_prefix="$scratch/$target-" \
    "$scratch/$target" "$corpus" \
    >"$scratch/$target.log" 2>&1 || { tail -40 "$scratch/$target.log"; echo "$target failed"; exit 1; }
  echo "$target: $(grep -c . <(ls "$corpus")) seeds and ${SORVATH_FUZZ_SECONDS:-10} s of fuzzing, no report"
done

# The random-input run, one process per page and seed.
for seed in ${SORVATH_SOAK_SEEDS:-1}; do
  for page in employees addressbook xml complexwbs; do
    timeout 1800 "$build/tests/sorvath-soak" --page "$page" --seed "$seed" \
      --events "${SORVATH_SOAK_EVENTS:-5000}" >"$scratch/soak.log" 2>&1 \
      || { tail -60 "$scratch/soak.log"; echo "the random-input run failed: page $page, seed $seed"; exit 1; }
    grep -E '^(soak|integrity) ' "$scratch/soak.log"
  done
done
# Once on Qt's X11 platform, for the first seed.
seed=${SORVATH_SOAK_SEEDS:-1}
seed=${seed%% *}
timeout 1800 scripts/with-xserver.sh "$build/tests/sorvath-soak" --page complexwbs --seed "$seed" \
  --events "${SORVATH_SOAK_EVENTS:-5000}" >"$scratch/soak.log" 2>&1 \
  || { tail -60 "$scratch/soak.log"; echo "the random-input run on the X server failed: page complexwbs, seed $seed"; exit 1; }
grep -E '^(soak|integrity) ' "$scratch/soak.log" | sed 's/^/xcb: /'
echo "Sanitizer runs passed."
