#!/usr/bin/env bash
# Builds QV Init with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test (the fuzz targets' seeds and regression inputs among them), then
# runs each fuzz target for QV_FUZZ_SECONDS seconds (default 10; 0 skips);
# exits non-zero when any test fails or fuzzing finds anything.
# CMAKE_BUILD_PARALLEL_LEVEL limits the build's parallel jobs and, unless
# CTEST_PARALLEL_LEVEL says otherwise, the tests run at once (default: as
# many as there are cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build/test"
jobs=$(nproc)
if [[ "${CMAKE_BUILD_PARALLEL_LEVEL:-}" =~ ^[1-9][0-9]*$ ]]; then jobs=$CMAKE_BUILD_PARALLEL_LEVEL; fi
test_jobs=$jobs
if [[ "${CTEST_PARALLEL_LEVEL:-}" =~ ^[1-9][0-9]*$ ]]; then test_jobs=$CTEST_PARALLEL_LEVEL; fi
# clang, like the fuzz build: it compiles the tests in less than half the
# time g++ takes. Shared libraries keep the test programs small.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
  -DQV_SANITIZE=ON -DQV_BUILD_TESTS=ON -DQV_SHARED_LIBS=ON
cmake --build "$build" -j"$jobs"
cd "$build"
ctest --output-on-failure -j"$test_jobs" --timeout 300
fuzz_seconds=${QV_FUZZ_SECONDS:-10}
if [ "$fuzz_seconds" != 0 ]; then
  "$root/scripts/fuzz.sh" "$fuzz_seconds"
fi
