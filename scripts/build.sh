#!/usr/bin/env bash
# Configures (once) and builds Orvik into a build folder.
#   scripts/build.sh <build-dir> [extra cmake arguments]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"; shift
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja "$@"
fi
cmake --build "$build" -j "$(nproc)"
