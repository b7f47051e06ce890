#!/usr/bin/env bash
# Builds the benchmarks in an optimised build (build-rel/) and runs each program with five repetitions,
# the machine's load noted before each; a program whose own checks fail is named at the end and the
# script fails. Logs go to build-rel/bench-logs/<program>.log.
#   SORVATH_BENCH_JOBS     build jobs (2)
#   SORVATH_BENCH_FILTER   names of the programs to run, blank-separated (all bench_* programs)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-rel
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORVATH_BENCHMARKS=ON -DSORVATH_TESTS=OFF \
    -DSORVATH_FUZZ=OFF
fi
programs=${SORVATH_BENCH_FILTER:-$(ninja -C "$build" -t targets all | sed -n 's/^\(bench_[a-z_]*\): .*/\1/p' | grep -v '_autogen' | sort -u)}
# shellcheck disable=SC2086
nice ninja -C "$build" -j "${SORVATH_BENCH_JOBS:-2}" $programs

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 TZ=UTC
logs=$build/bench-logs
mkdir -p "$logs"
echo "processors: $(nproc)"
failed=()
for program in $programs; do
  echo "== $program   $(uptime)"
  if ! "$build/benchmarks/$program" --benchmark_repetitions=5 >"$logs/$program.log" 2>&1; then
    failed+=("$program")
  fi
  # The programs' own summaries: ratios, goals and failed checks.
  grep -E 'ratio|median|FAILED|NOT MET|bytes per node|growth|over' "$logs/$program.log" | grep -v '^BM_\|^Refresh\|^Fill' || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
