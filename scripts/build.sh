#!/usr/bin/env bash
# Configures and builds Orvik into a build folder; the options given are applied to an existing
# build folder too (a quick step when nothing changed).
#   scripts/build.sh <build-dir> [extra cmake arguments]
# It runs as many jobs as Ninja picks for the machine, or CMAKE_BUILD_PARALLEL_LEVEL of them.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"; shift
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja "$@"
elif [ $# -gt 0 ]; then
  cmake -S "$here" -B "$build" "$@" >/dev/null
fi
cmake --build "$build"
