#!/usr/bin/env bash
# Builds QV Init optimised, installs it into build/run/prefix (so that the
# program finds its data folder, <prefix>/share/qvinit) and starts it with
# the arguments given: ./scripts/run.sh [files] [/PORT=...] [/WRITE=...] ...
# Installs the Debian packages it needs first when some are missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build_run.sh" qvinit
build="$root/build/run"
prefix="$build/prefix"
cmake --install "$build" >/dev/null
if [ ! -x "$prefix/bin/qvinit" ]; then
  echo "run.sh: $prefix/bin/qvinit was not installed" >&2
  exit 1
fi
exec "$prefix/bin/qvinit" "$@"
