#!/usr/bin/env bash
# Builds the benchmarks in an optimised build and runs each program with five repetitions, the
# machine's load noted before each. Every program prints its goals as lines
#   goal | <program> | <measure> | <figure> | <goal> | met   (or NOT MET)
# which end the run as one table; the script fails when a goal is missed or a program fails (a count
# wrong, a Qt warning). Logs go to <build>/bench-logs/<program>.log.
#   SORVATH_BENCH_BUILD_TYPE  Release (build-rel/) or RelWithDebInfo (build-relwithdebinfo/), the build
#                             of the README; any other type builds into build-bench-<type>/ (Release)
#   SORVATH_BENCH_JOBS        build jobs (2)
#   SORVATH_BENCH_FILTER      names of the programs to run, blank-separated (all bench_* programs)
#   SORVATH_BENCH_PIN         1 (default): a one-thread program runs on the processor least busy when it
#                             starts, so that the scheduler cannot move it away from the memory it filled
#                             (moved, the same work measured up to twice as long); 0 leaves it free
set -euo pipefail
cd "$(dirname "$0")/.."
type=${SORVATH_BENCH_BUILD_TYPE:-Release}
case "$type" in
  Release) build="build-rel" ;;
  RelWithDebInfo) build="build-relwithdebinfo" ;;
  *) build=build-bench-$(echo "$type" | tr '[:upper:]' '[:lower:]') ;;
esac
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DSORVATH_BENCHMARKS=ON -DSORVATH_TESTS=OFF \
    -DSORVATH_FUZZ=OFF
fi
programs=${SORVATH_BENCH_FILTER:-$(ninja -C "$build" -t targets all | sed -n 's/^\(bench_[a-z_]*\): .*/\1/p' | grep -v '_autogen' | sort -u)}
# shellcheck disable=SC2086
nice ninja -C "$build" -j "${SORVATH_BENCH_JOBS:-2}" $programs

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 TZ=UTC
logs=$build/bench-logs
mkdir -p "$logs"
echo "build: $type ($build), processors: $(nproc)"
# The processor with the least busy time over a short sample (per /proc/stat), among those this
# script may use and no other running benchmark is pinned to (a run of this script beside another).
idlest_cpu() {
  local allowed taken="" pid
  allowed=$(taskset -cp $$ | sed 's/.*: //')
  for pid in $(pgrep '^bench_' || true); do
    taken+=" $(taskset -cp "$pid" 2>/dev/null | sed -n 's/.*: \([0-9][0-9]*\)$/\1/p')"
  done
  { sed -n 's/^cpu\([0-9][0-9]*\) /\1 /p' /proc/stat; sleep 0.5; sed -n 's/^cpu\([0-9][0-9]*\) /\1 /p' /proc/stat; } |
    awk -v allowed="$allowed" -v taken="$taken" '
      BEGIN { n = split(allowed, parts, ","); for (i = 1; i <= n; i++) { m = split(parts[i], r, "-");
                for (c = r[1]; c <= (m > 1 ? r[2] : r[1]); c++) ok[c] = 1 }
              n = split(taken, busyWith, " "); free = 0; for (c in ok) free++
              for (i = 1; i <= n; i++) if ((busyWith[i] in ok) && free > 1) { delete ok[busyWith[i]]; free-- } }
      { busy = $2 + $3 + $4 + $7 + $8 + $9; if ($1 in first) used[$1] = busy - first[$1]; else first[$1] = busy }
      END { best = -1; for (c in used) if ((c in ok) && (best < 0 || used[c] < used[best])) best = c; print best }'
}
failed=()
rows=()
for program in $programs; do
  pin=()
  if [ "${SORVATH_BENCH_PIN:-1}" = 1 ]; then
    cpu=$(idlest_cpu)
    [ "$cpu" -ge 0 ] 2>/dev/null && pin=(taskset -c "$cpu")
  fi
  echo "== $program   $(uptime)${pin:+   on processor ${pin[2]}}"
  status=0
  "${pin[@]}" "$build/benchmarks/$program" --benchmark_repetitions=5 >"$logs/$program.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || failed+=("$program")
  # The program's own summaries: ratios, goals and failed checks.
  sed 's/\x1b\[[0-9;]*m//g' "$logs/$program.log" | grep -E 'ratio|median|FAILED|NOT MET|bytes per node|growth|over' |
    grep -v '^BM_\|^Refresh\|^Fill\|^goal | ' || true
  # Without the console's colour codes, which may stand before a goal line.
  sed 's/\x1b\[[0-9;]*m//g' "$logs/$program.log" >"$logs/$program.txt"
  mapfile -t goals < <(grep -a '^goal | ' "$logs/$program.txt" || true)
  if ! grep -a '^goal | ' "$logs/$program.txt" | grep -qv '| checks failed'; then
    # A program without goal lines of its own: its summary lines "<measure>: <figure> (median of N,
    # at most|at least G)[ NOT MET]" stand for them.
    mapfile -t -O "${#goals[@]}" goals < <(sed -nE "s/^(.+): ([0-9.]+) \(median of [0-9]+, (at (most|least) [0-9.]+)\)( NOT MET)?$/goal | $program | \1 | \2 | \3 | \5/p" \
      "$logs/$program.txt" | sed -E 's/\|  *$/| met/; s/\|  *NOT MET$/| NOT MET/')
  fi
  if [ ${#goals[@]} -eq 0 ]; then
    goals=("goal | $program | its checks | none reported | all pass | NOT MET")
  fi
  rows+=("${goals[@]}")
  if [ "$status" -ne 0 ] && ! printf '%s\n' "${goals[@]}" | grep -q '| NOT MET$'; then
    rows+=("goal | $program | exit code | $status | 0 | NOT MET")
  fi
done

echo
echo "== goals: $type build, $(uptime)"
printf '%-30s | %-58s | %-14s | %-12s | %s\n' program measure figure goal result
trim() {
  local s=$1
  s=${s#"${s%%[![:space:]]*}"}
  echo "${s%"${s##*[![:space:]]}"}"
}
missed=0
for row in "${rows[@]}"; do
  IFS='|' read -r _ program measure figure goal result <<<"$row"
  result=$(trim "$result")
  printf '%-30s | %-58s | %-14s | %-12s | %s\n' "$(trim "$program")" "$(trim "$measure")" "$(trim "$figure")" \
    "$(trim "$goal")" "$result"
  [ "$result" = met ] || missed=$((missed + 1))
done
if [ ${#failed[@]} -gt 0 ] || [ "$missed" -gt 0 ]; then
  echo "goals missed: $missed; programs failed: ${failed[*]:-none}"
  exit 1
fi
echo "every goal met"
