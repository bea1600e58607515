#!/usr/bin/env bash
# Builds QV Init optimised, installs it into build/run/prefix (so that the
# program finds its data folder, <prefix>/share/qvinit) and starts it with
# the arguments given: ./scripts/run.sh [files] [/PORT=...] [/WRITE=...] ...
# Installs the Debian packages it needs first when some are missing.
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
cmake --build "$build" --target qvinit
cmake --install "$build" >/dev/null
if [ ! -x "$prefix/bin/qvinit" ]; then
  echo "run.sh: $prefix/bin/qvinit was not installed" >&2
  exit 1
fi
exec "$prefix/bin/qvinit" "$@"
