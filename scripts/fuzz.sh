#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang and libFuzzer and runs each for
# the given number of seconds (default 60), as many at once as there are
# cores (or QV_FUZZ_JOBS, when fewer). A crash, a sanitizer report, a broken property, an input that takes
# more than 5 s or a process above 2048 MB is a finding: its input is kept
# under build/fuzz/run/<target>/ and the script exits non-zero.
#
#   scripts/fuzz.sh [seconds] [target...]
#
# Seeds are read from fuzz/corpus/<target>/ and fuzz/regressions/<target>/;
# the inputs a run finds interesting go to build/fuzz/run/<target>/corpus/, so
# the seeds in the tree change only when someone copies a few over on purpose.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
if ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh [seconds] [target...]" >&2
  exit 2
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$root"/fuzz/*_fuzz.cpp; do
    name=$(basename "$src" _fuzz.cpp)
    targets+=("$name")
  done
fi
for t in "${targets[@]}"; do
  if [ ! -f "$root/fuzz/${t}_fuzz.cpp" ]; then
    echo "no fuzz target '$t' (fuzz/${t}_fuzz.cpp)" >&2
    exit 2
  fi
done

command -v clang++ >/dev/null || { echo "scripts/fuzz.sh needs clang (scripts/deps.sh installs it)" >&2; exit 2; }
build="$root/build/fuzz"
jobs=$(nproc)
if [[ "${QV_FUZZ_JOBS:-}" =~ ^[1-9][0-9]*$ ]] && [ "$QV_FUZZ_JOBS" -lt "$jobs" ]; then jobs=$QV_FUZZ_JOBS; fi
# The build's parallel jobs: CMAKE_BUILD_PARALLEL_LEVEL, else as many as runs.
build_jobs=$jobs
if [[ "${CMAKE_BUILD_PARALLEL_LEVEL:-}" =~ ^[1-9][0-9]*$ ]]; then build_jobs=$CMAKE_BUILD_PARALLEL_LEVEL; fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O2" -DQV_FUZZ=ON -DQV_SANITIZE=OFF -DQV_BUILD_TESTS=OFF -DQV_WITH_GUI=OFF >/dev/null
cmake --build "$build" -j"$build_jobs" --target "${targets[@]/#/fuzz_}"

run="$build/run"
# One target: its own working corpus, findings and log.
fuzz_one() {
  local t=$1 dir="$run/$1"
  rm -rf "$dir/findings" "$dir/log"
  mkdir -p "$dir/corpus" "$dir/findings"
  local seeds=("$root/fuzz/corpus/$t")
  [ -d "$root/fuzz/regressions/$t" ] && seeds+=("$root/fuzz/regressions/$t")
  local dict=()
  [ -f "$root/fuzz/dict/${t%%_*}.dict" ] && dict=("-dict=$root/fuzz/dict/${t%%_*}.dict")
  # The outer limit only catches a run that libFuzzer itself cannot end.
  timeout --kill-after=30 $((seconds + 300)) \
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/findings/" "${dict[@]}" "$dir/corpus" "${seeds[@]}" >"$dir/log" 2>&1 || true
}
export -f fuzz_one
export root build run seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'fuzz_one {}'

status=0
printf '%-16s %10s %10s %8s %8s  %s\n' target runs exec/s cov ft result
for t in "${targets[@]}"; do
  dir="$run/$t"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$dir/log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$dir/log" | tail -1 | cut -d' ' -f2)
  findings=$(find "$dir/findings" -type f | sort)
  if [ -n "$findings" ] || ! grep -q '^Done [0-9]* runs' "$dir/log"; then
    result="FINDING (see $dir/log) ${findings//$'\n'/ }"
    status=1
  else
    result=clean
  fi
  printf '%-16s %10s %10s %8s %8s  %s\n' "$t" "${runs:--}" "${rate:--}" "${cov:--}" "${ft:--}" "$result"
done
exit $status
