#!/usr/bin/env bash
# Pictures of every window of QV Init and of each page of each device frame,
# in Czech, German and English, drawn offscreen: for whoever changes a window
# to look at. Builds the picture tool optimised in build/run (as run.sh
# builds the program) and writes the PNG files into the folder given
# (default build/screenshots); lists the texts a picture shows cut. The
# analogue pages are drawn once more with range files (a unit and decimals
# of their own, written for the run).
#
#   ./scripts/screenshots.sh [folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/screenshots}
"$root/scripts/build_run.sh" qvscreens
build="$root/build/run"
mkdir -p "$out"
rm -f "$out"/*.png
# A screen of 1280 x 1024 at 96 dpi, the program's default font.
screen="$build/qvscreens-screen.json"
echo '{"screens": [{"name": "main", "x": 0, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]}' >"$screen"
QT_QPA_PLATFORM="offscreen:configfile=$screen" "$build/tools/qvscreens" "$out"
