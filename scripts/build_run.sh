#!/usr/bin/env bash
# Configures the optimised build in build/run (installing the Debian packages
# it needs first, when some are missing) and builds the targets given. The
# build installs into build/run/prefix, so that the program finds its data
# folder there. Used by run.sh and screenshots.sh.
#
#   scripts/build_run.sh <target>...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build/run"
prefix="$build/prefix"
log="$build/configure.log"
mkdir -p "$build"
if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DQV_DATA_DIR="$prefix/share/qvinit" >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
cmake --build "$build" --target "$@"
