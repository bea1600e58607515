#!/usr/bin/env bash
# Builds QV Init with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test (the fuzz targets' seeds and regression inputs among them), then
# runs each fuzz target for QV_FUZZ_SECONDS seconds (default 10; 0 skips) when
# clang is there; exits non-zero when any test fails or fuzzing finds anything.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build/test"
jobs=$(nproc)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DQV_SANITIZE=ON -DQV_BUILD_TESTS=ON
cmake --build "$build" -j"$jobs"
cd "$build"
ctest --output-on-failure -j"$jobs" --timeout 300
fuzz_seconds=${QV_FUZZ_SECONDS:-10}
if [ "$fuzz_seconds" != 0 ] && command -v clang++ >/dev/null; then
  "$root/scripts/fuzz.sh" "$fuzz_seconds"
fi
